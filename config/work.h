// SPDX-License-Identifier: MIT
// What the configuration steps share: the progress callback with its cancel request,
// and waits measured on the configuration clock while TCK runs in Run-Test/Idle.
// Internal to config/.
#pragma once

#include <cstdint>

#include "config/configure.h"

namespace config {

class Work {
  public:
    explicit Work(const ConfigProgress& progress) : progress_(progress) {}

    // Tells the front end how far the step has gone; records a cancel request.
    void Report(ConfigStep step, double fraction);
    bool CancelAsked() const { return cancel_; }

    // TCK in Run-Test/Idle until ns have passed on the clock (and at least minClocks
    // clocks), reporting the step at every round. False when the cable failed.
    bool Wait(std::int64_t ns, ConfigStep step, double fraction, int minClocks = 0);

  private:
    const ConfigProgress& progress_;
    bool cancel_ = false;
};

std::int64_t Now();

}  // namespace config

// The two halves of the work, on a chain already identified and checked.
namespace config {
struct Chain;
ConfigOutcome LoadFpga(const Chain& chain, const BitFile& file, Work& work);
ConfigOutcome WriteFlash(const Chain& chain, const BitFile& file, Work& work);

// Polls the FPGA's instruction capture until its bit (FpgaCaptureInit or
// FpgaCaptureDone) shows level, or boundNs have passed; the capture it ended on in
// capture. False when the cable failed.
bool WaitForFpga(const Chain& chain, int bit, int level, std::int64_t boundNs, ConfigStep step,
                 Work& work, std::uint8_t (&capture)[6]);
// After PROG was pulsed (JPROGRAM, the flash's CONFIG) on a board whose flash holds a
// design: the old DONE falls first, then the load from the flash raises it. Done, or
// how it failed.
ConfigResult WaitForReload(const Chain& chain, std::int64_t boundNs, Work& work);

// The flash's programming mode, whose outputs are off: ISC_ENABLE with the mode's data;
// ISC_DISABLE and, when the flash is used next (wait), the time it needs before that.
// False when the cable failed.
void EnableXcf(const Chain& chain);
bool DisableXcf(const Chain& chain, Work& work, ConfigStep step, double fraction, bool wait = true);
// In programming mode: whether the flash's first block holds a bitstream's sync word,
// so that the FPGA loads from it after PROG. False when the cable failed.
bool XcfHoldsDesign(const Chain& chain, Work& work, ConfigStep step, bool& holds);
// The FPGA loads 1 Mbit from the flash at its configuration clock (at least 3 MHz at
// the default rate): well under this.
inline constexpr std::int64_t FlashLoadBoundNs = 3'000'000'000;
}  // namespace config
