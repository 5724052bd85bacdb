// SPDX-License-Identifier: MIT
// The simulated FTDI device on a simulated USB bus, for the stand-in libraries: which
// chip, which board hangs on channel A, how it names itself, and the faults it plays.
// One per process, as one cable hangs on the PC; the board behind it lives as long as
// the process, as a powered board does.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/mpsse/board_wires.h"
#include "sim/mpsse/engine.h"
#include "sim/mpsse/usb_identity.h"
#include "sim/sim.h"

namespace sim::mpsse {

// A chip without MPSSE too: the FT232R, which a JTAG program must refuse.
enum class Part { Ft2232D, Ft2232H, Ft4232H, Ft232H, Ft232R };

struct DeviceConfig {
    bool attached = true;  // false: no device on the bus
    std::string model = "xcf";
    Part part = Part::Ft2232H;
    UsbIdentity id;
    enum class Fault { None, Busy, Access } fault = Fault::None;
    bool instantClock = false;
    bool latency = false;  // charge round trips and shifting time (benches only)
    // The wall time between the host's writes passes on the board too: the FPGA loads
    // from its flash on its own clock while an outside tool sleeps between requests.
    bool wallTime = false;
    std::string statsFile;  // counters appended at each close
};

// The device the environment describes (LAMERO_FTDI_*, sim/README.md). A bad value gives
// false and the reason.
bool ConfigFromEnvironment(DeviceConfig& config, std::string& error);

// Channels with MPSSE: A and B on the dual and quad chips, A on the FT232H.
bool HasMpsse(Part part, int channel);
int Channels(Part part);

class UsbDevice {
  public:
    explicit UsbDevice(const DeviceConfig& config);

    const DeviceConfig& Config() const { return config_; }
    libusb_device* Usb() { return &usb_; }
    std::mutex& Lock() { return lock_; }

    // The channel's command processor; null for a channel without MPSSE.
    Engine* Channel(int channel);
    // The board was pulled out (an unplug model after its transforms): every USB
    // transfer fails from then on.
    bool Unplugged() const;

    // The latency model: a USB write charges its shifting time at the TCK rate, a read
    // that finishes a round trip 125 us (high-speed) or 1 ms (full-speed), or the latency
    // timer for a short answer no Send Immediate flushed. The host waits for it only with
    // the model on; ModelledNs() adds it up either way.
    // Before the host's bytes reach the engine: the time since the last write passes
    // on the board when the device keeps wall time.
    void BeforeWrite();
    void AfterWrite(Engine& engine, const Counters& before);
    void AfterRead(Engine& engine, const Counters& before, int latencyTimerMs);
    std::uint64_t ModelledNs() const { return modelledNs_; }
    // Appends the channel's counters and the FPGA's state to the statistics file, if any.
    void WriteStats(int channel);
    // The FPGA's state: "fft", "other" (configured with either design), "blank",
    // "crc-error".
    const char* FpgaState();

  private:
    void Charge(std::chrono::nanoseconds ns, bool wait);

    DeviceConfig config_;
    std::mutex lock_;
    libusb_device usb_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Board> board_;
    std::unique_ptr<BoardWires> wires_;
    NoWires nothing_;
    std::vector<std::unique_ptr<Engine>> engines_;
    std::uint64_t modelledNs_ = 0;
    std::chrono::steady_clock::time_point lastWrite_{};
    std::chrono::steady_clock::time_point due_{};
};

// The process's device, made from the environment at the first call; null when no
// device is attached or the environment names none we can make (the reason then goes
// to standard error once).
UsbDevice* TheDevice();
// The next TheDevice() reads the environment again and makes a new device (and board);
// for tests, with every context closed.
void ForgetDevice();

}  // namespace sim::mpsse
