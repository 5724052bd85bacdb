// SPDX-License-Identifier: MIT
// The simulated board: what hangs on the printer port when there is no hardware.
// Printer-port registers -> JTAG chain (XCF, Spartan3) -> USER1 -> the FFT design.
//
// Written from the pin wiring and the register contract alone; it shares no code
// with the host side, so that a misunderstanding of either cannot hide in both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// The board's sense of time, in nanoseconds. The program runs on RealClock; tests
// and benchmarks use InstantClock or SteppedClock and run as fast as the host.
class Clock {
  public:
    // What a clock is, so that the board can take the short path for each: Real follows
    // wall time, Instant stands still, Stepped moves on every port access.
    enum class Kind { Real, Instant, Stepped };

    virtual ~Clock() = default;
    virtual std::int64_t NowNs() = 0;
    virtual Kind GetKind() const = 0;
    // Called by the board once per port access (SteppedClock advances here).
    virtual void OnPortAccess() {}
};

class RealClock final : public Clock {
  public:
    std::int64_t NowNs() override;
    Kind GetKind() const override { return Kind::Real; }
};

// Time stands still: a transform (of the input memory or of an A/D frame) is complete
// at the first poll after its start, and A/D frames follow each other without a gap.
class InstantClock final : public Clock {
  public:
    std::int64_t NowNs() override { return 0; }
    Kind GetKind() const override { return Kind::Instant; }
};

// Advances by a fixed step on every port access (1 us by default, about what a real
// printer port takes), and on Advance().
class SteppedClock final : public Clock {
  public:
    explicit SteppedClock(std::int64_t stepNs = 1000) : step_(stepNs) {}
    std::int64_t NowNs() override { return now_; }
    Kind GetKind() const override { return Kind::Stepped; }
    void OnPortAccess() override { now_ += step_; }
    void Advance(std::int64_t ns) { now_ += ns; }

  private:
    std::int64_t step_;
    std::int64_t now_ = 0;
};

struct ModelInfo {
    std::string name;         // what --simulate=NAME takes
    std::string description;  // one line for --help and the README
};
// Every board model, the default first.
const std::vector<ModelInfo>& Models();
constexpr std::string_view DefaultModel = "xcf";

class Board {
  public:
    virtual ~Board() = default;
    // The printer port as the board's cable sees it: data register at base, status at
    // base + 1. Other addresses behave like an empty socket.
    virtual std::uint8_t Read(std::uint16_t port) = 0;
    virtual void Write(std::uint16_t port, std::uint8_t value) = 0;
    // A cable's delay without clocks (remote_bitbang's sleep requests): the time passes
    // for the board's configuration logic too.
    virtual void PassTime(std::int64_t ns) { (void)ns; }
};

// A board of the named model on the printer port at base, on the given clock (which
// must outlive the board). Null for an unknown model name or a bad "unplug:N".
std::unique_ptr<Board> MakeBoard(std::string_view model, Clock& clock, std::uint16_t base = 0x378);

// The board behind the program's port hook: one per process, as a powered board
// lives on between runs. AttachedRead/AttachedWrite are the routine pair to install.
void SetAttachedBoard(Board* board);
std::uint8_t AttachedRead(std::uint16_t port);
void AttachedWrite(std::uint16_t port, std::uint8_t value);

}  // namespace sim
