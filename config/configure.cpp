// SPDX-License-Identifier: MIT
#include "config/configure.h"

#include <algorithm>
#include <chrono>

#include "config/chain.h"
#include "config/work.h"
#include "jtag/jtag.h"

namespace config {

namespace {

std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
ConfigClock Clock = SteadyNowNs;

// TCK clocks per round of a wait: 2000 port accesses on the printer port (about 2 ms on
// real hardware), one short message over XVC.
constexpr int WaitRoundClocks = 1000;
// On a cable that keeps its TCK period: 5 ms at 6 MHz.
constexpr std::int64_t LongRoundClocks = 30000;
// A wait ends after this many clocks even when the clock stands still (a simulated board
// whose time does not move): as many as a 10 MHz TCK makes in the time waited.
constexpr std::int64_t FastestTckNs = 100;
// PROG pulsed, the FPGA drops DONE as it starts clearing: at once, with room.
constexpr std::int64_t ProgPulseBoundNs = 10'000'000;

}  // namespace

std::int64_t Now() {
    return Clock();
}

void Work::Report(ConfigStep step, double fraction) {
    if (progress_ && !progress_(step, fraction < 0 ? 0 : fraction > 1 ? 1 : fraction))
        cancel_ = true;
}

// The clocks that make ns: at the period a cable keeps, where they are the time itself;
// else at the fastest TCK, a bound for a clock that stands still.
std::int64_t ClocksFor(std::int64_t ns) {
    const std::int64_t period = CableTckPeriodNs();
    return ns / (period > 0 ? period : FastestTckNs);
}

bool Work::Wait(std::int64_t ns, ConfigStep step, double fraction, int minClocks) {
    const std::int64_t start = Now();
    const bool timed = CableTckPeriodNs() > 0;
    const std::int64_t clockBound = ClocksFor(ns);
    // A cable that keeps its period makes the wait in rounds of up to LongRoundClocks.
    const std::int64_t round =
        timed ? std::clamp<std::int64_t>(clockBound, WaitRoundClocks, LongRoundClocks)
              : WaitRoundClocks;
    std::int64_t clocks = 0;
    do {
        TapIdleClocks(static_cast<int>(round));
        if (!DeliverCaptures()) return false;
        clocks += round;
        Report(step, fraction);
    } while (clocks < minClocks || (clocks < clockBound && (timed || Now() - start < ns)));
    return true;
}

bool WaitForFpga(const Chain& chain, int bit, int level, std::int64_t boundNs, ConfigStep step,
                 Work& work, std::uint8_t (&capture)[6]) {
    const std::int64_t start = Now();
    const bool timed = CableTckPeriodNs() > 0;
    std::int64_t clocks = 0;
    for (;;) {
        // BYPASS shifted in; the capture shows INIT and DONE as they are now.
        if (!InstructAndCapture(chain, FpgaBypass, XcfBypass, capture)) return false;
        if (capture[bit] == level) return true;
        const std::int64_t waited = Now() - start;
        if ((!timed && waited >= boundNs) || clocks >= ClocksFor(boundNs)) return true;
        if (!work.Wait(0, step, static_cast<double>(waited) / static_cast<double>(boundNs),
                       WaitRoundClocks))
            return false;
        clocks += WaitRoundClocks;
    }
}

ConfigResult WaitForReload(const Chain& chain, std::int64_t boundNs, Work& work) {
    // Until DONE falls, a DONE high is still the old design's.
    std::uint8_t capture[6];
    if (!WaitForFpga(chain, FpgaCaptureDone, 0, ProgPulseBoundNs, ConfigStep::Start, work, capture))
        return ConfigResult::CableFailed;
    if (capture[FpgaCaptureDone] == 1) return ConfigResult::NotCleared;
    if (!WaitForFpga(chain, FpgaCaptureDone, 1, boundNs, ConfigStep::Start, work, capture))
        return ConfigResult::CableFailed;
    if (capture[FpgaCaptureDone] == 1) return ConfigResult::Done;
    return capture[FpgaCaptureInit] == 0 ? ConfigResult::CrcError : ConfigResult::NotDone;
}

}  // namespace config

ConfigOutcome ConfigureBoard(const BitFile& file, ConfigTarget target,
                             const ConfigProgress& progress) {
    if (!IsXc3s200Part(file.part)) return {ConfigResult::WrongPart};
    const bool flash = target == ConfigTarget::Flash;
    if (flash && file.data.size() > config::XcfBytes) return {ConfigResult::TooLargeForFlash};
    // Through JTAG the start-up runs on TCK; from the flash on CCLK, the only clock that
    // runs while the FPGA loads itself.
    const StartupClock startup = BitStartupClock(file);
    if (startup == (flash ? StartupClock::Jtag : StartupClock::Cclk))
        return {ConfigResult::WrongStartupClock};

    config::Chain chain;
    if (!config::IdentifyChain(chain)) return {ConfigResult::CableFailed};
    if (!chain.fpga || chain.other) return {ConfigResult::NoFpga};
    if (flash && !chain.xcf) return {ConfigResult::NoFlash};
    // A cable that cannot make the long scan is found out before the board is touched.
    if (!TapIdleClocks(1)) return {ConfigResult::CableCannot};
    std::uint8_t bit = 0;
    std::uint8_t cap = 0;
    if (!ShiftDrPart(&bit, &cap, 0, true, true)) return {ConfigResult::CableCannot};

    config::Work work(progress);
    return target == ConfigTarget::Fpga ? config::LoadFpga(chain, file, work)
                                        : config::WriteFlash(chain, file, work);
}

void SetConfigClock(ConfigClock clock) {
    config::Clock = clock != nullptr ? clock : config::SteadyNowNs;
}
