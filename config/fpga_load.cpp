// Loading the FPGA through JTAG, as the Spartan-3 configuration guide gives it for a
// device on a chain: JPROGRAM clears the configuration memory (INIT rises once it is
// clear), CFG_IN takes the bitstream in Shift-DR, the first bit of each byte its most
// significant, then JSTART and TCK clocks in Run-Test/Idle run the start-up sequence,
// after which DONE shows in the instruction capture.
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
    if (!WaitForFpga(chain, false, ClearBoundNs, ConfigStep::Load, work, capture))
        return ConfigResult::CableFailed;
    return capture[FpgaCaptureInit] == 1 ? ConfigResult::Done : ConfigResult::NotCleared;
}

}  // namespace

ConfigOutcome LoadFpga(const Chain& chain, const BitFile& file, Work& work) {
    work.Report(ConfigStep::Load, 0);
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
    bool cancelled = false;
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
            cancelled = true;
            break;
        }
    }
    if (cancelled) {
        const ConfigResult cleared = Clear(chain, work);
        return {cleared == ConfigResult::Done ? ConfigResult::Cancelled : cleared};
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

}  // namespace config
