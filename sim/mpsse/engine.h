// SPDX-License-Identifier: MIT
// One FTDI channel's MPSSE command processor, as the chip runs it: the byte stream the
// host writes is decoded command by command, the JTAG pins of the channel's low byte
// (ADBUS0 TCK, ADBUS1 TDI, ADBUS2 TDO, ADBUS3 TMS) are clocked on the wires, and what
// the commands read is queued for the host's reads.
//
// Written from the chip maker's description of the command processor alone; it shares
// no code with the host side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

namespace sim::mpsse {

enum class Chip { Ft2232D, Ft2232H, Ft4232H, Ft232H };

// High-speed (H) chips: a 60 MHz base clock with divide-by-5 off, 512-byte USB packets.
// The FT2232D is full-speed: 12 MHz base clock, 64-byte packets, none of the H commands.
constexpr bool IsHighSpeed(Chip chip) {
    return chip != Chip::Ft2232D;
}

// What the channel's JTAG pins reach.
class Wires {
  public:
    virtual ~Wires() = default;
    // The levels on TCK, TDI and TMS; the target acts on TCK's edges.
    virtual void Drive(bool tck, bool tdi, bool tms) = 0;
    // TDO as the target drives it now.
    virtual bool Tdo() = 0;
};

// Nothing attached: TDO is pulled high.
class NoWires final : public Wires {
  public:
    void Drive(bool, bool, bool) override {}
    bool Tdo() override { return true; }
};

struct Counters {
    std::uint64_t bytesWritten = 0;  // bytes the host wrote while MPSSE was on
    std::uint64_t bytesRead = 0;     // bytes the host took
    std::uint64_t roundTrips = 0;    // turns from writing to reading that brought data
    std::uint64_t tckCycles = 0;
    std::uint64_t shiftNs = 0;         // TCK cycles at the clock rate in force
    std::uint64_t badCommands = 0;     // answered 0xFA and the byte
    std::uint64_t idleFlushes = 0;     // Send Immediate with nothing to send
    std::uint64_t unflushedReads = 0;  // round trips whose data waited for the latency timer
};

class Engine {
  public:
    // The wires must outlive the engine.
    Engine(Chip chip, Wires& wires);

    // MPSSE on or off (the bit mode): off, the bytes written go nowhere and the pins are
    // inputs again; on, the processor starts from its reset state.
    void SetMpsse(bool on);
    bool Mpsse() const { return mpsse_; }

    // The bytes of one USB write. A command cut by the end of a write waits for the rest.
    void Write(const std::uint8_t* bytes, std::size_t count);
    // Takes up to max answered bytes.
    std::size_t Read(std::uint8_t* out, std::size_t max);
    std::size_t Pending() const { return answer_.size(); }
    // The chip's buffers purged: unread answers (receive buffer), a cut command and
    // commands held by a stall (transmit buffer: the processor runs again), or both.
    void PurgeAnswers() { answer_.clear(); }
    void PurgeCommands();
    void Purge() {
        PurgeAnswers();
        PurgeCommands();
    }

    // The processor stopped for good on a wait nothing will end (a GPIO level that never
    // comes, adaptive clocking without a return clock): it answers nothing more until a
    // purge or a bit mode change.
    bool Stalled() const { return stalled_; }

    Chip GetChip() const { return chip_; }
    std::uint16_t Divisor() const { return divisor_; }
    bool DivideBy5() const { return divideBy5_; }
    bool ThreePhase() const { return threePhase_; }
    bool Adaptive() const { return adaptive_; }
    bool Loopback() const { return loopback_; }
    std::uint8_t LowValue() const { return lowValue_; }
    std::uint8_t LowDirection() const { return lowDirection_; }
    std::uint8_t HighValue() const { return highValue_; }
    std::uint8_t HighDirection() const { return highDirection_; }
    // TCK in Hz for the divisor and divide-by-5 in force.
    double TckHz() const;
    const Counters& Count() const { return count_; }

  private:
    std::size_t Step(const std::uint8_t* in, std::size_t have);
    void Bad(std::uint8_t opcode);
    void Shift(std::uint8_t opcode, std::size_t bits, const std::uint8_t* out, bool tmsShift,
               bool heldTdi);
    bool ClockBit(bool tdi, bool tms, bool writeOnRising, bool readOnFalling);
    void ClockOnly(std::uint64_t cycles);
    void DrivePins();
    void Edge(bool level);
    bool SampleTdo();
    bool Gpiol1();
    void Charge(std::uint64_t cycles);

    Chip chip_;
    Wires& wires_;
    bool mpsse_ = false;
    bool stalled_ = false;
    std::vector<std::uint8_t> input_;  // written, not yet executed
    std::deque<std::uint8_t> answer_;
    bool flushed_ = false;  // Send Immediate came since the last read
    bool wroteSinceRead_ = false;

    std::uint16_t divisor_ = 0;
    bool divideBy5_ = true;
    bool threePhase_ = false;
    bool adaptive_ = false;
    bool loopback_ = false;
    std::uint8_t lowValue_ = 0;
    std::uint8_t lowDirection_ = 0;
    std::uint8_t highValue_ = 0;
    std::uint8_t highDirection_ = 0;
    Counters count_;
};

// The chip's name as the environment and the logs give it ("ft2232h", ...).
std::string_view ChipName(Chip chip);

}  // namespace sim::mpsse
