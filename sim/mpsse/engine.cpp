// SPDX-License-Identifier: MIT
#include "sim/mpsse/engine.h"

namespace sim::mpsse {
namespace {

// Low-byte pins.
constexpr std::uint8_t kTck = 0x01;
constexpr std::uint8_t kTdi = 0x02;
constexpr std::uint8_t kTdo = 0x04;
constexpr std::uint8_t kTms = 0x08;
constexpr std::uint8_t kGpiol1 = 0x20;

// The bits of a data-shifting opcode.
constexpr std::uint8_t kWriteNeg = 0x01;
constexpr std::uint8_t kBitMode = 0x02;
constexpr std::uint8_t kReadNeg = 0x04;
constexpr std::uint8_t kLsbFirst = 0x08;
constexpr std::uint8_t kDoWrite = 0x10;
constexpr std::uint8_t kDoRead = 0x20;
constexpr std::uint8_t kDoTms = 0x40;

constexpr std::uint8_t kBadCommandAnswer = 0xFA;

// The data-shifting opcodes the command processor knows: TDI out with or without TDO in,
// TDO in alone, and TMS out (LSB first, bit mode) with or without TDO in. Writing and
// reading on the same edge, and TMS with TDI data, are not commands.
bool IsShift(std::uint8_t op) {
    if (op & 0x80) return false;
    if (op & kDoTms) {
        if ((op & (kDoWrite | kLsbFirst | kBitMode)) != (kLsbFirst | kBitMode)) return false;
        return (op & kDoRead) != 0 || (op & kReadNeg) == 0;
    }
    const bool write = (op & kDoWrite) != 0;
    const bool read = (op & kDoRead) != 0;
    if (write && read) return ((op & kWriteNeg) != 0) != ((op & kReadNeg) != 0);
    if (write) return (op & kReadNeg) == 0;
    if (read) return (op & kWriteNeg) == 0;
    return false;
}

bool ClocksTck(std::uint8_t op) {
    return IsShift(op) || op == 0x8E || op == 0x8F || op == 0x94 || op == 0x95 || op == 0x9C ||
           op == 0x9D;
}

// The commands of the high-speed chips; the FT2232D answers them as bad commands.
bool IsHighSpeedOnly(std::uint8_t op) {
    return (op >= 0x8A && op <= 0x8F) || (op >= 0x94 && op <= 0x97) || op == 0x9C || op == 0x9D ||
           op == 0x9E;
}

}  // namespace

std::string_view ChipName(Chip chip) {
    switch (chip) {
        case Chip::Ft2232D:
            return "ft2232d";
        case Chip::Ft2232H:
            return "ft2232h";
        case Chip::Ft4232H:
            return "ft4232h";
        case Chip::Ft232H:
            return "ft232h";
    }
    return "?";
}

Engine::Engine(Chip chip, Wires& wires) : chip_(chip), wires_(wires) {}

void Engine::SetMpsse(bool on) {
    mpsse_ = on;
    stalled_ = false;
    input_.clear();
    answer_.clear();
    divideBy5_ = true;
    threePhase_ = false;
    adaptive_ = false;
    loopback_ = false;
    lowValue_ = lowDirection_ = highValue_ = highDirection_ = 0;
    DrivePins();
}

double Engine::TckHz() const {
    const double base = (chip_ == Chip::Ft2232D || divideBy5_) ? 12e6 : 60e6;
    return base / (2.0 * (divisor_ + 1.0));
}

void Engine::Write(const std::uint8_t* bytes, std::size_t count) {
    if (!mpsse_ || count == 0) return;  // serial data: nothing on the JTAG pins answers it
    count_.bytesWritten += count;
    wroteSinceRead_ = true;
    input_.insert(input_.end(), bytes, bytes + count);
    std::size_t done = 0;
    while (done < input_.size()) {
        const std::size_t used = Step(input_.data() + done, input_.size() - done);
        if (used == 0) break;
        done += used;
    }
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(done));
}

std::size_t Engine::Read(std::uint8_t* out, std::size_t max) {
    std::size_t n = 0;
    if (!answer_.empty() && wroteSinceRead_) {
        ++count_.roundTrips;
        // Less than a packet goes out when Send Immediate asks, else at the latency timer.
        const std::size_t payload = IsHighSpeed(chip_) ? 510 : 62;
        if (!flushed_ && answer_.size() < payload) ++count_.unflushedReads;
        wroteSinceRead_ = false;
        flushed_ = false;
    }
    while (n < max && !answer_.empty()) {
        out[n++] = answer_.front();
        answer_.pop_front();
    }
    count_.bytesRead += n;
    return n;
}

void Engine::PurgeCommands() {
    input_.clear();
    stalled_ = false;
}

void Engine::Bad(std::uint8_t opcode) {
    ++count_.badCommands;
    answer_.push_back(kBadCommandAnswer);
    answer_.push_back(opcode);
}

// Executes the command at in and gives its length; 0 when it is not whole yet or the
// processor is stalled.
std::size_t Engine::Step(const std::uint8_t* in, std::size_t have) {
    if (stalled_) return 0;
    const std::uint8_t op = in[0];
    std::size_t used = 1;
    auto need = [&](std::size_t n) { return have >= n; };

    if (adaptive_ && ClocksTck(op)) {
        // Each TCK edge waits for the target's return clock on GPIOL3, which this board
        // does not drive.
        stalled_ = true;
        return 0;
    }
    if (chip_ == Chip::Ft2232D && IsHighSpeedOnly(op)) {
        Bad(op);
    } else if (IsShift(op)) {
        if (op & kDoTms) {
            if (!need(3)) return 0;
            const std::uint8_t data = in[2];
            Shift(op, (in[1] & 7u) + 1, &data, true, (data & 0x80) != 0);
            used = 3;
        } else if (op & kBitMode) {
            const std::size_t length = (op & kDoWrite) ? 3 : 2;
            if (!need(length)) return 0;
            Shift(op, (in[1] & 7u) + 1, (op & kDoWrite) ? in + 2 : nullptr, false, false);
            used = length;
        } else {
            if (!need(3)) return 0;
            const std::size_t bytes = in[1] + 256u * in[2] + 1;
            const std::size_t length = 3 + ((op & kDoWrite) ? bytes : 0);
            if (!need(length)) return 0;
            Shift(op, bytes * 8, (op & kDoWrite) ? in + 3 : nullptr, false, false);
            used = length;
        }
    } else {
        switch (op) {
            case 0x80:  // set data bits, low byte: value, direction
            case 0x82:  // high byte
                if (!need(3)) return 0;
                if (op == 0x80) {
                    lowValue_ = in[1];
                    lowDirection_ = in[2];
                    DrivePins();
                } else {
                    highValue_ = in[1];
                    highDirection_ = in[2];
                }
                used = 3;
                break;
            case 0x81: {  // read the low byte's pins
                std::uint8_t pins = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const std::uint8_t mask = static_cast<std::uint8_t>(1u << bit);
                    bool level;
                    if (lowDirection_ & mask) {
                        level = (lowValue_ & mask) != 0;
                    } else if (mask == kTdo) {
                        level = wires_.Tdo();
                    } else {
                        level = mask != kTck;  // TCK pulled down, the others up
                    }
                    if (level) pins |= mask;
                }
                answer_.push_back(pins);
                break;
            }
            case 0x83:  // the high byte's pins: inputs pulled up
                answer_.push_back(
                    static_cast<std::uint8_t>((highValue_ & highDirection_) | ~highDirection_));
                break;
            case 0x84:
                loopback_ = true;
                break;
            case 0x85:
                loopback_ = false;
                break;
            case 0x86:
                if (!need(3)) return 0;
                divisor_ = static_cast<std::uint16_t>(in[1] | (in[2] << 8));
                used = 3;
                break;
            case 0x87:  // Send Immediate
                if (answer_.empty()) {
                    ++count_.idleFlushes;
                } else {
                    flushed_ = true;
                }
                break;
            case 0x88:  // wait until GPIOL1 is high
            case 0x89:  // low
                if (Gpiol1() != (op == 0x88)) {
                    stalled_ = true;
                    return 0;
                }
                break;
            case 0x8A:
                divideBy5_ = false;
                break;
            case 0x8B:
                divideBy5_ = true;
                break;
            case 0x8C:
                threePhase_ = true;
                break;
            case 0x8D:
                threePhase_ = false;
                break;
            case 0x8E:  // clock 1..8 cycles, no data
                if (!need(2)) return 0;
                ClockOnly((in[1] & 7u) + 1);
                used = 2;
                break;
            case 0x8F:  // clock (n + 1) x 8 cycles, no data
                if (!need(3)) return 0;
                ClockOnly((in[1] + 256u * in[2] + 1) * 8u);
                used = 3;
                break;
            case 0x94:  // clock until GPIOL1 is high
            case 0x95:  // low
                if (Gpiol1() != (op == 0x94)) {
                    stalled_ = true;
                    return 0;
                }
                break;
            case 0x96:
                adaptive_ = true;
                break;
            case 0x97:
                adaptive_ = false;
                break;
            case 0x9C:  // clock (n + 1) x 8 cycles or until GPIOL1 is high
            case 0x9D:  // low
                if (!need(3)) return 0;
                if (Gpiol1() != (op == 0x9C)) ClockOnly((in[1] + 256u * in[2] + 1) * 8u);
                used = 3;
                break;
            case 0x9E:  // drive-zero-only pins (open drain), FT232H only
                if (chip_ != Chip::Ft232H) {
                    Bad(op);
                    break;
                }
                if (!need(3)) return 0;
                used = 3;
                break;
            default:
                Bad(op);
                break;
        }
    }
    return used;
}

// Shifts bits out on TDI (or TMS) and in from TDO. Byte mode: out holds bits / 8 bytes;
// bit mode and TMS: one byte.
void Engine::Shift(std::uint8_t op, std::size_t bits, const std::uint8_t* out, bool tmsShift,
                   bool heldTdi) {
    const bool lsbFirst = (op & kLsbFirst) != 0;
    const bool writeOnRising = (op & kWriteNeg) == 0;
    const bool readOnFalling = (op & kReadNeg) != 0;
    const bool read = (op & kDoRead) != 0;
    const bool bitMode = (op & kBitMode) != 0;
    bool tdi = (lowValue_ & kTdi) != 0;
    bool tms = (lowValue_ & kTms) != 0;
    if (tmsShift) {
        // Bit 7 goes to TDI before the first clock and stays there.
        tdi = heldTdi;
    }
    std::uint8_t in = 0;
    for (std::size_t i = 0; i < bits; ++i) {
        const std::size_t bitInByte = i % 8;
        if (out != nullptr) {
            const std::uint8_t byte = bitMode || tmsShift ? out[0] : out[i / 8];
            const int index =
                lsbFirst ? static_cast<int>(bitInByte) : 7 - static_cast<int>(bitInByte);
            const bool level = ((byte >> index) & 1) != 0;
            if (tmsShift) {
                tms = level;
            } else {
                tdi = level;
            }
        }
        const bool tdo = ClockBit(tdi, tms, writeOnRising, readOnFalling);
        if (!read) continue;
        // Each bit read enters at one end of the byte and moves along: LSB first from
        // the top, so a short read of n bits lands in the upper n bits.
        if (lsbFirst) {
            in = static_cast<std::uint8_t>((in >> 1) | (tdo ? 0x80 : 0));
        } else {
            in = static_cast<std::uint8_t>((in << 1) | (tdo ? 1 : 0));
        }
        if (!bitMode && !tmsShift && bitInByte == 7) {
            answer_.push_back(in);
            in = 0;
        }
    }
    if (read && (bitMode || tmsShift)) answer_.push_back(in);
}

// One data bit: the new level is on the line before the rising edge when data changes
// on the falling edge, and changes just after the target sampled it otherwise. TDO is
// sampled at the read edge, before the target acts on that edge.
bool Engine::ClockBit(bool tdi, bool tms, bool writeOnRising, bool readOnFalling) {
    auto setData = [&] {
        lowValue_ = static_cast<std::uint8_t>((lowValue_ & ~(kTdi | kTms)) | (tdi ? kTdi : 0) |
                                              (tms ? kTms : 0));
    };
    if (!writeOnRising) {
        setData();
        DrivePins();
    }
    const bool idleHigh = (lowValue_ & kTck) != 0;
    bool tdo = false;
    for (const bool level : {!idleHigh, idleHigh}) {
        if (readOnFalling != level) tdo = SampleTdo();
        Edge(level);
        if (level && writeOnRising) {
            setData();
            DrivePins();
        }
    }
    Charge(1);
    return tdo;
}

void Engine::ClockOnly(std::uint64_t cycles) {
    const bool idleHigh = (lowValue_ & kTck) != 0;
    for (std::uint64_t i = 0; i < cycles; ++i) {
        Edge(!idleHigh);
        Edge(idleHigh);
    }
    Charge(cycles);
}

void Engine::Edge(bool level) {
    lowValue_ = static_cast<std::uint8_t>(level ? (lowValue_ | kTck) : (lowValue_ & ~kTck));
    DrivePins();
}

// Undriven, TCK is pulled down and TDI and TMS up (as the target's pull-ups hold them),
// so a TCK that is no output never clocks the target.
void Engine::DrivePins() {
    const bool tck = (lowDirection_ & kTck) && (lowValue_ & kTck);
    const bool tdi = !(lowDirection_ & kTdi) || (lowValue_ & kTdi);
    const bool tms = !(lowDirection_ & kTms) || (lowValue_ & kTms);
    wires_.Drive(tck, tdi, tms);
}

bool Engine::SampleTdo() {
    if (loopback_) return (lowValue_ & kTdi) != 0;  // TDI to TDO inside the chip
    if (lowDirection_ & kTdo) return (lowValue_ & kTdo) != 0;
    return wires_.Tdo();
}

bool Engine::Gpiol1() {
    if (lowDirection_ & kGpiol1) return (lowValue_ & kGpiol1) != 0;
    return true;  // pulled up
}

void Engine::Charge(std::uint64_t cycles) {
    count_.tckCycles += cycles;
    const double periodNs = 1e9 / TckHz() * (threePhase_ ? 1.5 : 1.0);
    count_.shiftNs += static_cast<std::uint64_t>(static_cast<double>(cycles) * periodNs);
}

}  // namespace sim::mpsse
