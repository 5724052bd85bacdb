// SPDX-License-Identifier: MIT
#include "sim/mpsse/usb_device.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "sim/port_board.h"

namespace sim::mpsse {
namespace {

// The board model and its wires are built with this same value, so the two agree.
constexpr std::uint16_t kBase = 0x378;

// One row for each name that LAMERO_FTDI_CHIP accepts. It holds the USB product id and device
// release reported in descriptors, and the default product string.
struct PartInfo {
    const char* name;
    Part part;
    std::uint16_t pid;
    std::uint16_t bcdDevice;
    const char* product;
};

// The first row is the chip used when LAMERO_FTDI_CHIP is unset or empty. The two dual chips share
// pid 0x6010 and differ only in bcdDevice.
const PartInfo kParts[] = {
    {"ft2232h", Part::Ft2232H, 0x6010, 0x0700, "Dual RS232-HS"},
    {"ft2232d", Part::Ft2232D, 0x6010, 0x0500, "Dual RS232"},
    {"ft4232h", Part::Ft4232H, 0x6011, 0x0800, "Quad RS232-HS"},
    {"ft232h", Part::Ft232H, 0x6014, 0x0900, "Single RS232-HS"},
    {"ft232r", Part::Ft232R, 0x6001, 0x0600, "FT232R USB UART"},
};

std::string_view Env(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one look the same to callers, because both give an empty
    // view.
    return value != nullptr ? value : "";
}

bool ParseHex16(std::string_view text, std::uint16_t& out) {
    unsigned value = 0;
    // Base-16 from_chars accepts no "0x" prefix. "0403" parses, but "0x0403" stops at the x and
    // then fails the end check.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // Rejects values above 16 bits, so "10000" (65536) gives false. On every failure out is left
    // untouched.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 0xFFFF) {
        return false;
    }
    out = static_cast<std::uint16_t>(value);
    return true;
}

bool CopyString(std::string_view text, char (&out)[64]) {
    // A 64-byte field holds at most 63 characters plus the NUL. A 64-character text is refused and
    // out is left unchanged.
    if (text.size() >= sizeof out) return false;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return true;
}

// Ft232R also falls to the default, but HasMpsse gives it no MPSSE channel, so no Engine is ever
// built from that result.
Chip EngineChip(Part part) {
    switch (part) {
        case Part::Ft2232D:
            return Chip::Ft2232D;
        case Part::Ft4232H:
            return Chip::Ft4232H;
        case Part::Ft232H:
            return Chip::Ft232H;
        default:
            return Chip::Ft2232H;
    }
}

}  // namespace

int Channels(Part part) {
    switch (part) {
        case Part::Ft2232D:
        case Part::Ft2232H:
            return 2;
        case Part::Ft4232H:
            return 4;
        default:
            return 1;
    }
}

// Channels count from 0 for A. For example, the FT4232H has MPSSE on channels 0 and 1 but not on 2
// or 3.
bool HasMpsse(Part part, int channel) {
    if (part == Part::Ft232R) return false;
    if (part == Part::Ft232H) return channel == 0;
    return channel == 0 || channel == 1;
}

bool ConfigFromEnvironment(DeviceConfig& config, std::string& error) {
    // Starts from defaults so that fields the environment leaves alone hold no earlier values. On
    // failure, config holds only what was parsed up to that point.
    config = DeviceConfig{};
    const std::string_view chip = Env("LAMERO_FTDI_CHIP");
    const PartInfo* info = &kParts[0];
    if (!chip.empty()) {
        info = nullptr;
        for (const PartInfo& p : kParts) {
            // The match is exact and case-sensitive, so "FT2232H" is refused.
            if (chip == p.name) info = &p;
        }
        if (info == nullptr) {
            error = "LAMERO_FTDI_CHIP: unknown chip '" + std::string(chip) +
                    "' (ft2232h, ft2232d, ft4232h, ft232h, ft232r)";
            return false;
        }
    }
    config.part = info->part;
    config.id.pid = info->pid;
    config.id.bcdDevice = info->bcdDevice;
    // This default product string can still be replaced by LAMERO_FTDI_DESCRIPTION, which is read
    // later.
    CopyString(info->product, config.id.product);
    config.id.channels = static_cast<std::uint8_t>(Channels(info->part));
    // The full-speed parts get 64-byte packets and the others 512. libusb_get_device_descriptor
    // derives bcdUSB from this value.
    config.id.maxPacket = info->part == Part::Ft2232D || info->part == Part::Ft232R ? 64 : 512;

    const std::string_view board = Env("LAMERO_FTDI_BOARD");
    // "none" detaches the device. Any other non-empty value names a board model, and the name is
    // checked only later, in MakeFromEnvironment.
    if (board == "none") {
        config.attached = false;
    } else if (!board.empty()) {
        config.model = board;
    }
    const std::string_view vidpid = Env("LAMERO_FTDI_VIDPID");
    if (!vidpid.empty()) {
        const std::size_t colon = vidpid.find(':');
        // Both halves are required, and the PID given here replaces the chip's. For example,
        // "0403:6010" sets both, while a missing colon or an empty half fails.
        if (colon == std::string_view::npos ||
            !ParseHex16(vidpid.substr(0, colon), config.id.vid) ||
            !ParseHex16(vidpid.substr(colon + 1), config.id.pid)) {
            error = "LAMERO_FTDI_VIDPID: expected VID:PID in hexadecimal, got '" +
                    std::string(vidpid) + "'";
            return false;
        }
    }
    // Each entry holds a reference to an array, so the loop writes straight into config.id.
    const struct {
        const char* name;
        char (&out)[64];
    } strings[] = {{"LAMERO_FTDI_SERIAL", config.id.serial},
                   {"LAMERO_FTDI_DESCRIPTION", config.id.product},
                   {"LAMERO_FTDI_MANUFACTURER", config.id.manufacturer}};
    for (const auto& s : strings) {
        // getenv is checked separately so that a set but empty variable makes the string empty,
        // while an unset one keeps the current value.
        if (std::getenv(s.name) != nullptr && !CopyString(Env(s.name), s.out)) {
            error = std::string(s.name) + ": at most 63 characters";
            return false;
        }
    }
    // An unset or empty value leaves the fault as None.
    const std::string_view fault = Env("LAMERO_FTDI_FAULT");
    if (fault == "busy") {
        config.fault = DeviceConfig::Fault::Busy;
    } else if (fault == "access") {
        config.fault = DeviceConfig::Fault::Access;
    } else if (!fault.empty()) {
        error = "LAMERO_FTDI_FAULT: 'busy' or 'access', got '" + std::string(fault) + "'";
        return false;
    }
    const std::string_view clock = Env("LAMERO_FTDI_CLOCK");
    if (clock == "instant") {
        config.instantClock = true;
    } else if (!clock.empty() && clock != "real") {
        error = "LAMERO_FTDI_CLOCK: 'real' or 'instant', got '" + std::string(clock) + "'";
        return false;
    }
    const std::string_view passing = Env("LAMERO_FTDI_TIME");
    if (passing == "wall") {
        config.wallTime = true;
    } else if (!passing.empty() && passing != "tck") {
        error = "LAMERO_FTDI_TIME: 'tck' or 'wall', got '" + std::string(passing) + "'";
        return false;
    }
    const std::string_view latency = Env("LAMERO_FTDI_LATENCY");
    // Any value other than "1" or "on" leaves latency off, without raising an error.
    config.latency = latency == "1" || latency == "on";
    config.statsFile = Env("LAMERO_FTDI_STATS");
    return true;
}

UsbDevice::UsbDevice(const DeviceConfig& config) : config_(config) {
    usb_.id = config.id;
    // The clock is made first because MakeBoard takes it by reference. clock_ is declared before
    // board_, so the board is destroyed before its clock.
    if (config.instantClock) {
        clock_ = std::make_unique<InstantClock>();
    } else {
        clock_ = std::make_unique<RealClock>();
    }
    board_ = MakeBoard(config.model, *clock_, kBase);
    // When MakeBoard returns null, wires_ stays null and channel A is given nothing_.
    if (board_) wires_ = std::make_unique<BoardWires>(*board_, kBase);
    for (int c = 0; c < Channels(config.part); ++c) {
        if (!HasMpsse(config.part, c)) {
            // Null entries keep each index equal to its channel number, so Channel(1) on an FT232H
            // returns null.
            engines_.push_back(nullptr);
            continue;
        }
        // Only channel A is wired to the board. The engines keep these references, and wires_ and
        // nothing_ are declared before engines_, so they outlive the engines.
        Wires& wires = c == 0 && wires_ ? static_cast<Wires&>(*wires_) : nothing_;
        engines_.push_back(std::make_unique<Engine>(EngineChip(config.part), wires));
    }
}

Engine* UsbDevice::Channel(int channel) {
    if (channel < 0 || channel >= static_cast<int>(engines_.size())) return nullptr;
    return engines_[static_cast<std::size_t>(channel)].get();
}

bool UsbDevice::Unplugged() const {
    const auto* port = dynamic_cast<const PortBoard*>(board_.get());
    // A board named "empty" never counts as unplugged, even when Present() is false.
    return port != nullptr && !port->Present() && config_.model != "empty";
}

// The host waits for the modelled time at each round trip; between them the debt only
// grows, unless it runs more than a millisecond ahead of the host.
void UsbDevice::Charge(std::chrono::nanoseconds ns, bool wait) {
    // The total keeps growing even with the latency model off.
    modelledNs_ += static_cast<std::uint64_t>(ns.count());
    if (!config_.latency) return;
    const auto now = std::chrono::steady_clock::now();
    // A debt already paid does not bank the idle time. For example, writes charging 300 us each
    // with no wait move due_ to 300, 600, 900 and 1200 us ahead, and only the fourth sleeps.
    if (due_ < now) due_ = now;
    due_ += ns;
    if (wait || due_ - now > std::chrono::milliseconds(1)) std::this_thread::sleep_until(due_);
}

void UsbDevice::BeforeWrite() {
    if (!config_.wallTime) return;
    const auto now = std::chrono::steady_clock::now();
    // The first write only records the time. Each later write passes the gap since the previous
    // write on the board.
    if (lastWrite_ != std::chrono::steady_clock::time_point{})
        board_->PassTime(
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - lastWrite_).count());
    lastWrite_ = now;
}

void UsbDevice::AfterWrite(Engine& engine, const Counters& before) {
    // Only the shifting added by this write is charged, so before must be taken before the bytes
    // reach the engine.
    Charge(std::chrono::nanoseconds(engine.Count().shiftNs - before.shiftNs), false);
}

void UsbDevice::AfterRead(Engine& engine, const Counters& before, int latencyTimerMs) {
    // A read that completes no round trip costs nothing.
    if (engine.Count().roundTrips == before.roundTrips) return;
    // A high-speed chip answers within a 125 us microframe, a full-speed one within a
    // 1 ms frame; a short answer not flushed by Send Immediate waits for the latency timer.
    std::chrono::nanoseconds trip = IsHighSpeed(engine.GetChip())
                                        ? std::chrono::nanoseconds(125000)
                                        : std::chrono::nanoseconds(1000000);
    if (engine.Count().unflushedReads != before.unflushedReads) {
        // For example, a latency timer of 16 charges 16 ms instead of 125 us.
        trip = std::chrono::milliseconds(latencyTimerMs);
    }
    Charge(trip, true);
}

const char* UsbDevice::FpgaState() {
    auto* port = dynamic_cast<PortBoard*>(board_.get());
    // A board that is not a PortBoard reports "none".
    if (port == nullptr) return "none";
    switch (port->Fpga().Kind()) {
        case DesignKind::Fft:
            return "fft";
        case DesignKind::Other:
            return "other";
        default:
            return port->Fpga().CrcError() ? "crc-error" : "blank";
    }
}

void UsbDevice::WriteStats(int channel) {
    Engine* engine = Channel(channel);
    // With no statistics file or no MPSSE channel, nothing is written, and on wall time no time
    // passes either.
    if (config_.statsFile.empty() || engine == nullptr) return;
    std::FILE* f = std::fopen(config_.statsFile.c_str(), "a");
    if (f == nullptr) return;
    // On wall time the board runs on after the tool lets go of the cable, as a real one
    // does: a reload from the flash that the tool started finishes meanwhile.
    if (config_.wallTime) {
        BeforeWrite();
        // Passes one second of board time, and then advances the FPGA before FpgaState is read
        // below.
        board_->PassTime(1'000'000'000);
        if (auto* port = dynamic_cast<PortBoard*>(board_.get())) port->Fpga().Advance();
    }
    const Counters& c = engine->Count();
    std::fprintf(
        f,
        "channel=%c round_trips=%llu bytes_written=%llu bytes_read=%llu tck=%llu "
        "shift_ns=%llu bad_commands=%llu idle_flushes=%llu unflushed_reads=%llu "
        "tck_hz=%.0f model_ns=%llu fpga=%s\n",
        'A' + channel, static_cast<unsigned long long>(c.roundTrips),
        static_cast<unsigned long long>(c.bytesWritten),
        static_cast<unsigned long long>(c.bytesRead), static_cast<unsigned long long>(c.tckCycles),
        static_cast<unsigned long long>(c.shiftNs), static_cast<unsigned long long>(c.badCommands),
        static_cast<unsigned long long>(c.idleFlushes),
        static_cast<unsigned long long>(c.unflushedReads), engine->TckHz(),
        static_cast<unsigned long long>(modelledNs_), FpgaState());
    std::fclose(f);
}

namespace {

// Guards Made and Device together.
std::mutex MadeLock;
// Kept apart from Device so that a failed build, which leaves Device null, is not retried and its
// error is printed only once.
bool Made = false;
std::unique_ptr<UsbDevice> Device;

std::unique_ptr<UsbDevice> MakeFromEnvironment() {
    DeviceConfig config;
    std::string error;
    if (!ConfigFromEnvironment(config, error)) {
        std::fprintf(stderr, "simulated FTDI device: %s\n", error.c_str());
        return nullptr;
    }
    if (!config.attached) return nullptr;
    // Builds a throwaway board on an instant clock only to test the model name, so a bad name is
    // reported before the real device is made.
    InstantClock probe;
    if (!MakeBoard(config.model, probe)) {
        std::fprintf(stderr, "simulated FTDI device: LAMERO_FTDI_BOARD: no board model '%s'\n",
                     config.model.c_str());
        return nullptr;
    }
    return std::make_unique<UsbDevice>(config);
}

}  // namespace

UsbDevice* TheDevice() {
    std::lock_guard<std::mutex> hold(MadeLock);
    if (!Made) {
        Device = MakeFromEnvironment();
        Made = true;
    }
    // The pointer stays valid until ForgetDevice, which destroys the device and its board.
    return Device.get();
}

void ForgetDevice() {
    std::lock_guard<std::mutex> hold(MadeLock);
    Device.reset();
    Made = false;
}

}  // namespace sim::mpsse
