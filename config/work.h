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
// After JPROGRAM (or the flash's CONFIG): polls the FPGA's instruction capture until
// INIT, or DONE with want done, rises; the capture it ended on in capture. False when the
// cable failed.
bool WaitForFpga(const Chain& chain, bool done, std::int64_t boundNs, ConfigStep step, Work& work,
                 std::uint8_t (&capture)[6]);
}  // namespace config
