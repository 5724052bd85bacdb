// SPDX-License-Identifier: MIT
#include "port/linux_bounded_call.h"

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

// glibc before 2.35 names the target thread's field only by its inner name.
#if !defined(sigev_notify_thread_id)
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace {

constexpr int TimerSignal = SIGALRM;
// After the bound the timer keeps firing at this interval, so a tick that lands just
// before the call starts to sleep is followed by one that wakes it.
constexpr long RepeatNs = 50L * 1000 * 1000;

volatile sig_atomic_t Expired = 0;

void OnTimer(int) {
    Expired = 1;
}

}  // namespace

int CallWithin(int milliseconds, const std::function<int()>& call) {
    // No SA_RESTART: the interrupted call must return EINTR, not be restarted.
    struct sigaction action = {};
    action.sa_handler = OnTimer;
    sigemptyset(&action.sa_mask);
    struct sigaction previousAction = {};
    sigaction(TimerSignal, &action, &previousAction);

    sigset_t signalOnly;
    sigemptyset(&signalOnly);
    sigaddset(&signalOnly, TimerSignal);
    sigset_t previousMask;
    pthread_sigmask(SIG_UNBLOCK, &signalOnly, &previousMask);

    // Aimed at this thread: a process-wide signal could land on any other thread.
    sigevent event = {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = TimerSignal;
    event.sigev_notify_thread_id = static_cast<pid_t>(syscall(SYS_gettid));
    timer_t timer;
    int result = 0;
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) == 0) {
        itimerspec bound = {};
        bound.it_value.tv_sec = milliseconds / 1000;
        bound.it_value.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000 * 1000;
        bound.it_interval.tv_nsec = RepeatNs;
        Expired = 0;
        timer_settime(timer, 0, &bound, nullptr);
        result = call();
        // Block the signal before the timer goes, and take any tick still pending, so
        // none reaches the previous action (for SIGALRM by default: end the process).
        pthread_sigmask(SIG_BLOCK, &signalOnly, nullptr);
        timer_delete(timer);
    } else {
        // Without a timer the call could block for good: it is not made at all.
        result = -errno;
        pthread_sigmask(SIG_BLOCK, &signalOnly, nullptr);
    }
    const timespec now = {};
    while (sigtimedwait(&signalOnly, nullptr, &now) == TimerSignal) {
    }
    if (result == -EINTR && Expired) result = -ETIMEDOUT;
    Expired = 0;
    sigaction(TimerSignal, &previousAction, nullptr);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    return result;
}
