// SPDX-License-Identifier: MIT
// Loading the FPGA through JTAG, as the Spartan-3 configuration guide gives it for a
// device on a chain: JPROGRAM clears the configuration memory (INIT rises once it is
// clear), CFG_IN takes the bitstream in Shift-DR, the first bit of each byte its most
// significant, then JSTART and TCK clocks in Run-Test/Idle run the start-up sequence,
// after which DONE shows in the instruction capture.
//
// With the flash on the chain, the board's mode pins select master serial: once INIT
// rises the FPGA would clock the flash's design in while CFG_IN brings ours, and the two
// mix. The flash is kept in programming mode (its outputs off) from before JPROGRAM until
// the FPGA has started.
#include <algorithm>
#include <vector>

#include "config/chain.h"
#include "config/work.h"
#include "jtag/jtag.h"

namespace config {

namespace {

// Bits per part of the bitstream scan: a progress report, a cancel check and, over XVC,
// one delivery each (eight vectors of a server that takes 16 KiB).
constexpr std::size_t PartBytes = 8192;
// Clearing the XC3S200's configuration memory takes a few milliseconds; the clocks give
// it time before the first look at INIT.
constexpr int ClearClocks = 10000;
constexpr std::int64_t ClearBoundNs = 1'000'000'000;
// The start-up sequence needs a dozen clocks; the usual tools give 2000, which also
// covers a design that waits for its clock managers.
constexpr int StartupClocks = 2000;

// Clears the FPGA: JPROGRAM, then INIT. NotCleared when INIT stays low.
ConfigResult Clear(const Chain& chain, Work& work) {
    Instruct(chain, FpgaJprogram, XcfBypass);
    if (!TapIdleClocks(ClearClocks)) return ConfigResult::CableFailed;
    std::uint8_t capture[6];
    if (!WaitForFpga(chain, FpgaCaptureInit, 1, ClearBoundNs, ConfigStep::Load, work, capture))
        return ConfigResult::CableFailed;
    return capture[FpgaCaptureInit] == 1 ? ConfigResult::Done : ConfigResult::NotCleared;
}

// After the load stopped midway: the flash leaves programming mode and JPROGRAM clears
// the FPGA, which then loads the flash's design if it holds one; the wait for it ends
// before the caller's detection looks.
ConfigOutcome Cancel(const Chain& chain, Work& work) {
    bool holds = false;
    if (chain.xcf && (!XcfHoldsDesign(chain, work, ConfigStep::Load, holds) ||
                      !DisableXcf(chain, work, ConfigStep::Load, 1)))
        return {ConfigResult::CableFailed};
    if (const ConfigResult cleared = Clear(chain, work); cleared != ConfigResult::Done)
        return {cleared};
    if (!holds) return {ConfigResult::Cancelled, -1, CancelState::FpgaBlank};
    const ConfigResult reloaded = WaitForReload(chain, FlashLoadBoundNs, work);
    if (reloaded == ConfigResult::CableFailed) return {reloaded};
    return {ConfigResult::Cancelled, -1,
            reloaded == ConfigResult::Done ? CancelState::FpgaFromFlash : CancelState::FpgaBlank};
}

ConfigOutcome Load(const Chain& chain, const BitFile& file, Work& work) {
    if (const ConfigResult cleared = Clear(chain, work); cleared != ConfigResult::Done)
        return {cleared};
    Instruct(chain, FpgaCfgIn, XcfBypass);

    // With the XCF in BYPASS between TDI and the FPGA, the last bit shifted stays in the
    // XCF's bypass register: one more bit after the bitstream pushes its last bit home.
    // (The bit the XCF captured goes in ahead of the bitstream, which the FPGA ignores
    // until the sync word.)
    const std::vector<std::uint8_t>& data = file.data;
    std::vector<std::uint8_t> bits(PartBytes * 8 + 1);
    std::vector<std::uint8_t> captured(bits.size());
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t bytes = std::min(PartBytes, data.size() - at);
        for (std::size_t i = 0; i < bytes * 8; ++i) bits[i] = (data[at + i / 8] >> (7 - i % 8)) & 1;
        int count = static_cast<int>(bytes * 8);
        at += bytes;
        const bool last = at == data.size();
        if (last && chain.xcf) bits[static_cast<std::size_t>(count++)] = 0;
        ShiftDrPart(bits.data(), captured.data(), count, at == bytes, last);
        if (!DeliverCaptures()) return {ConfigResult::CableFailed};
        work.Report(ConfigStep::Load, static_cast<double>(at) / static_cast<double>(data.size()));
        if (!last && work.CancelAsked()) {
            // Leave Shift-DR on one more bit; the FPGA holds part of a bitstream, which
            // JPROGRAM clears.
            bits[0] = 0;
            ShiftDrPart(bits.data(), captured.data(), 1, false, true);
            return Cancel(chain, work);
        }
    }

    Instruct(chain, FpgaJstart, XcfBypass);
    if (!TapIdleClocks(StartupClocks)) return {ConfigResult::CableFailed};
    work.Report(ConfigStep::Start, 0);
    // Back in Test-Logic-Reset the design runs; the capture shows DONE, and INIT low for
    // a CRC error.
    TapReset();
    std::uint8_t capture[6];
    if (!InstructAndCapture(chain, FpgaBypass, XcfBypass, capture))
        return {ConfigResult::CableFailed};
    work.Report(ConfigStep::Start, 1);
    if (capture[FpgaCaptureDone] == 1) return {ConfigResult::Done};
    return {capture[FpgaCaptureInit] == 0 ? ConfigResult::CrcError : ConfigResult::NotDone};
}

}  // namespace

ConfigOutcome LoadFpga(const Chain& chain, const BitFile& file, Work& work) {
    work.Report(ConfigStep::Load, 0);
    if (!chain.xcf) return Load(chain, file, work);
    EnableXcf(chain);
    const ConfigOutcome outcome = Load(chain, file, work);
    // A cancel has left programming mode already; a cable failure leaves it to the next
    // power-up.
    if (outcome.result == ConfigResult::Cancelled || outcome.result == ConfigResult::CableFailed)
        return outcome;
    const ConfigStep step =
        outcome.result == ConfigResult::Done ? ConfigStep::Start : ConfigStep::Load;
    // Nothing reads the flash before the next PROG: no wait.
    if (!DisableXcf(chain, work, step, 1, false)) return {ConfigResult::CableFailed};
    return outcome;
}

}  // namespace config
