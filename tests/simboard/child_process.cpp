// SPDX-License-Identifier: MIT
#include "tests/simboard/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// posix_spawn is given the parent's environment through this.
extern char** environ;

namespace simboard_test {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because poll would wait forever on a negative timeout once the deadline has
// passed.
int RemainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

// The pipes are made close-on-exec, so the child keeps only the ends duplicated onto fds 1 and 2.
// If either pipe fails, the constructor returns without starting a child.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, ErrorOutput stderrTo) {
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) return;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    // With Discard, stderr goes to /dev/null, but the error pipe is still made. Its read end then
    // sees end-of-file once the write end is closed below.
    if (stderrTo == ErrorOutput::Discard)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    std::vector<char*> args;
    // args[0] is used as a path, not looked up on PATH, because posix_spawn rather than
    // posix_spawnp is called.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write ends so that reads reach end-of-file when the child's outputs
    // close; otherwise Pump would block until its deadline.
    close(outPipe[1]);
    close(errPipe[1]);
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        Terminate();
        WaitForExit(std::chrono::seconds(5));  // kills and reaps at the deadline
    }
    if (outFd_ >= 0) close(outFd_);
    if (errFd_ >= 0) close(errFd_);
}

// Both pipes are read into their own buffer and into all_, until the watched buffer holds `text`.
// With no buffer watched, it runs until both pipes have closed and then returns true. A timeout or
// poll error returns false. Closed descriptors stay in the poll set as -1, which poll ignores.
bool ChildProcess::Pump(const std::string* watched, std::string_view text,
                        Clock::time_point deadline) {
    while (!watched || watched->find(text) == std::string::npos) {
        pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
        if (outFd_ < 0 && errFd_ < 0) return !watched;
        const int ready = poll(fds, 2, RemainingMs(deadline));
        // On a signal, the poll is retried with the time remaining recomputed from the deadline.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        for (const pollfd& p : fds) {
            if (p.fd < 0 || p.revents == 0) continue;
            int& fd = p.fd == outFd_ ? outFd_ : errFd_;
            char buffer[4096];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            // End-of-file or a read error closes that pipe and marks it -1, so it is neither
            // polled nor read again.
            if (n <= 0) {
                close(fd);
                fd = -1;
                continue;
            }
            (&fd == &outFd_ ? out_ : err_).append(buffer, static_cast<std::size_t>(n));
            all_.append(buffer, static_cast<std::size_t>(n));
        }
    }
    return true;
}

bool ChildProcess::WaitForStdout(std::string_view text, std::chrono::milliseconds timeout) {
    return Pump(&out_, text, Clock::now() + timeout);
}

bool ChildProcess::WaitForStderr(std::string_view text, std::chrono::milliseconds timeout) {
    return Pump(&err_, text, Clock::now() + timeout);
}

void ChildProcess::Terminate() {
    Signal(SIGTERM);
}

void ChildProcess::Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

// Returns true only when the child is reaped before the deadline. Otherwise Reap(true) kills it,
// so the child never outlives the call.
bool ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return false;
    const Clock::time_point deadline = Clock::now() + timeout;
    if (Pump(nullptr, {}, deadline)) {
        // Both outputs have ended; the exit itself follows at once.
        while (Clock::now() < deadline) {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                // A signal death is reported as 128 plus the signal number; SIGTERM (15) gives
                // 143.
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                pid_ = -1;
                return true;
            }
            if (done < 0 && errno != EINTR) break;
            // waitpid is polled about once a millisecond until the deadline.
            usleep(1000);
        }
    }
    Reap(true);
    return false;
}

void ChildProcess::Reap(bool killFirst) {
    if (pid_ <= 0) return;  // kill(-1, ...) would signal every process we may signal
    if (killFirst) kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
}

// An unset PATH falls back to a fixed list. An empty entry, including a leading or trailing colon,
// means the current directory: "/a::/b" tries /a/name, ./name and /b/name. The first executable
// found is returned, or an empty string if none is.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate =
            (end > start ? dirs.substr(start, end - start) : ".") + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

}  // namespace simboard_test
