// SPDX-License-Identifier: MIT
// The time bound around a blocking system call, against the real kernel: a read from a
// pipe that never gets data stands in for a claim of a port that another driver holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "port/linux_bounded_call.h"

namespace {

int ReadOneByte(int fd) {
    char byte;
    return ::read(fd, &byte, 1) >= 0 ? 0 : -errno;
}

class BoundedCallTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::pipe(pipe_), 0); }
    void TearDown() override {
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }
    int pipe_[2] = {-1, -1};
};

bool TimerSignalPending() {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGALRM) == 1;
}

TEST_F(BoundedCallTest, ABlockedCallIsInterruptedAndLeavesNoSignalBehind) {
    // Reaching the assertions at all is the point: unbounded, the read never returns.
    EXPECT_EQ(CallWithin(100, [this] { return ReadOneByte(pipe_[0]); }), -ETIMEDOUT);
    EXPECT_FALSE(TimerSignalPending());
    struct sigaction now = {};
    sigaction(SIGALRM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);  // a late tick would now end the process
    // Twice more, the second longer than the repeat interval after the first bound.
    EXPECT_EQ(CallWithin(60, [this] { return ReadOneByte(pipe_[0]); }), -ETIMEDOUT);
    EXPECT_EQ(CallWithin(10, [this] { return ReadOneByte(pipe_[0]); }), -ETIMEDOUT);
}

TEST_F(BoundedCallTest, ACallThatReturnsInTimeKeepsItsResult) {
    ASSERT_EQ(::write(pipe_[1], "x", 1), 1);
    EXPECT_EQ(CallWithin(1000, [this] { return ReadOneByte(pipe_[0]); }), 0);
    EXPECT_EQ(CallWithin(1000, [] { return ReadOneByte(-1); }), -EBADF);
    EXPECT_EQ(CallWithin(1000, [] { return 7; }), 7);
}

void Counting(int) {}

TEST_F(BoundedCallTest, TheProgramsOwnHandlerAndMaskComeBack) {
    struct sigaction mine = {};
    mine.sa_handler = Counting;
    sigaction(SIGALRM, &mine, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);

    EXPECT_EQ(CallWithin(50, [this] { return ReadOneByte(pipe_[0]); }), -ETIMEDOUT);

    struct sigaction now = {};
    sigaction(SIGALRM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, Counting);
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_EQ(sigismember(&mask, SIGALRM), 1);

    pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
    signal(SIGALRM, SIG_DFL);
}

}  // namespace
