// SPDX-License-Identifier: MIT
// A program run by a test, with its standard output and error on pipes. The test
// waits on it only with a deadline, so a hung child fails the test instead of
// stalling the run.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace simboard_test {

class ChildProcess {
  public:
    // argv[0] is the path of the program; Started() tells whether it could be run. A
    // child that runs for long with nobody reading its log gets its standard error sent
    // to /dev/null instead of a pipe, which would fill and stop it.
    enum class ErrorOutput { Pipe, Discard };
    explicit ChildProcess(const std::vector<std::string>& argv,
                          ErrorOutput stderrTo = ErrorOutput::Pipe);
    // A child still running is terminated and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }

    // Reads until standard output holds text, the output ends or the deadline passes.
    bool WaitForStdout(std::string_view text, std::chrono::milliseconds timeout);
    bool WaitForStderr(std::string_view text, std::chrono::milliseconds timeout);

    // Sends SIGTERM.
    void Terminate();
    // Sends the signal.
    void Signal(int signal);
    // Reads both outputs to their end and reaps the child; at the deadline the child is
    // killed and the result is false. ExitCode() is valid after a true result.
    bool WaitForExit(std::chrono::milliseconds timeout);

    int ExitCode() const { return exitCode_; }
    const std::string& Stdout() const { return out_; }
    const std::string& Stderr() const { return err_; }
    // Both outputs in the order they arrived.
    const std::string& Output() const { return all_; }

  private:
    // Reads both outputs until watched holds text, or with no watched string until both
    // outputs end. False at the deadline or when the outputs end first.
    bool Pump(const std::string* watched, std::string_view text,
              std::chrono::steady_clock::time_point deadline);
    void Reap(bool kill);

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    int exitCode_ = -1;
    std::string out_;
    std::string err_;
    std::string all_;
};

// The full path of name on PATH, or empty.
std::string FindOnPath(const std::string& name);

}  // namespace simboard_test
