// SPDX-License-Identifier: MIT
// Writing the XCF02S through its in-system programming instructions, as its data sheet
// and BSDL file give them: ISC_ENABLE, an erase of the whole array, each 4096-bit block
// shifted in (ISC_DATA_SHIFT), placed (ISC_ADDRESS_SHIFT) and programmed (ISC_PROGRAM)
// until ISCTESTSTATUS reports it done, a read-back of every block written, ISC_DISABLE;
// then CONFIG makes the FPGA load from the flash in master serial mode.
//
// The flash hands the FPGA its bits in the order they were shifted in, so each block
// carries the bitstream as CFG_IN takes it: the first bit of each byte its most
// significant. The last block is padded with ones, as an erased flash reads.
#include <algorithm>
#include <vector>

#include "config/chain.h"
#include "config/work.h"
#include "jtag/jtag.h"

namespace config {

namespace {

// ISC_ENABLE's data: the mode the flash's programming algorithm uses for erase and
// program.
constexpr std::uint32_t EnableMode = 0x37;
// ISCTESTSTATUS bit 2: the erase or the program has completed.
constexpr int StatusReady = 2;
// Erase address: every sector of the array.
constexpr std::uint32_t EraseAllSectors = 0x0001;
// How long erase and program want their own instruction held with TCK in
// Run-Test/Idle before the status may be polled: the erase 100 ms, the first block
// (which also sets up the array) 14 ms, every further block 0.5 ms.
constexpr std::int64_t EraseHoldNs = 100'000'000;
constexpr std::int64_t FirstProgramHoldNs = 14'000'000;
constexpr std::int64_t ProgramHoldNs = 500'000;
// Bounds from the data sheet's erase and program times, with room.
constexpr std::int64_t EraseBoundNs = 40'000'000'000;
constexpr std::int64_t ErasePollNs = 100'000'000;
constexpr std::int64_t ProgramBoundNs = 1'000'000'000;
constexpr std::int64_t ProgramPollNs = 500'000;
// After ISC_DISABLE the flash needs 110 ms before it may be used.
constexpr std::int64_t DisableWaitNs = 110'000'000;
// ISC_READ needs 50 us before its data scan captures the block.
constexpr std::int64_t ReadWaitNs = 50'000;
// The word every bitstream synchronises on.
constexpr std::uint32_t SyncWord = 0xAA995566;

void ShiftValue(std::uint32_t value, int count) {
    const std::vector<std::uint8_t> bits = Bits(value, count);
    ShiftXcf(bits.data(), count);
}

void Address(const Chain& chain, std::uint32_t address) {
    Instruct(chain, FpgaBypass, XcfAddressShift);
    ShiftValue(address, 16);
    TapIdleClocks(1);
}

enum class Polled { Ready, NotReady, CableFailed };

// ISCTESTSTATUS until ready, with waits of pollNs between the reads, until boundNs have
// passed. While it waits the step's fraction moves from `from` towards `to`.
Polled PollReady(const Chain& chain, Work& work, std::int64_t pollNs, std::int64_t boundNs,
                 ConfigStep step, double from, double to) {
    const std::int64_t start = Now();
    for (int polls = 0;; ++polls) {
        Instruct(chain, FpgaBypass, XcfTestStatus);
        std::uint8_t zeros[8] = {};
        std::uint8_t status[8];
        if (!ShiftXcfAndCapture(zeros, status, 8)) return Polled::CableFailed;
        if (status[StatusReady] == 1) return Polled::Ready;
        const std::int64_t waited = Now() - start;
        // A clock that stands still: as many polls as the bound holds.
        if (waited >= boundNs || polls >= boundNs / pollNs) return Polled::NotReady;
        const double fraction =
            from +
            (to - from) * std::min(1.0, static_cast<double>(waited) / static_cast<double>(boundNs));
        if (!work.Wait(pollNs, step, fraction)) return Polled::CableFailed;
    }
}

// Block b of the image: its bits as the flash takes them, padded with ones.
void BlockBits(const std::vector<std::uint8_t>& data, std::size_t block, std::uint8_t* bits) {
    for (int i = 0; i < XcfBlockBits; ++i) {
        const std::size_t byte = block * XcfBlockBytes + static_cast<std::size_t>(i / 8);
        const std::uint8_t value = byte < data.size() ? data[byte] : 0xFF;
        bits[i] = (value >> (7 - i % 8)) & 1;
    }
}

ConfigResult Erase(const Chain& chain, Work& work) {
    work.Report(ConfigStep::Erase, 0);
    EnableXcf(chain);
    Address(chain, EraseAllSectors);
    // The erase runs while its instruction stays loaded; the status is read only after.
    Instruct(chain, FpgaBypass, XcfIscErase);
    if (!work.Wait(EraseHoldNs, ConfigStep::Erase, 0)) return ConfigResult::CableFailed;
    const double held = static_cast<double>(EraseHoldNs) / static_cast<double>(EraseBoundNs);
    const Polled erased =
        PollReady(chain, work, ErasePollNs, EraseBoundNs, ConfigStep::Erase, held, 1);
    if (erased == Polled::CableFailed) return ConfigResult::CableFailed;
    if (!DisableXcf(chain, work, ConfigStep::Erase, 1)) return ConfigResult::CableFailed;
    if (erased == Polled::NotReady) return ConfigResult::EraseFailed;
    work.Report(ConfigStep::Erase, 1);
    return ConfigResult::Done;
}

ConfigResult Program(const Chain& chain, const std::vector<std::uint8_t>& data, std::size_t blocks,
                     Work& work) {
    EnableXcf(chain);
    std::vector<std::uint8_t> bits(XcfBlockBits);
    for (std::size_t block = 0; block < blocks; ++block) {
        const double fraction = static_cast<double>(block) / static_cast<double>(blocks);
        BlockBits(data, block, bits.data());
        Instruct(chain, FpgaBypass, XcfDataShift);
        ShiftXcf(bits.data(), XcfBlockBits);
        TapIdleClocks(1);
        Address(chain, static_cast<std::uint32_t>(block) * XcfBlockAddressStep);
        Instruct(chain, FpgaBypass, XcfIscProgram);
        if (!work.Wait(block == 0 ? FirstProgramHoldNs : ProgramHoldNs, ConfigStep::Program,
                       fraction))
            return ConfigResult::CableFailed;
        const Polled done = PollReady(chain, work, ProgramPollNs, ProgramBoundNs,
                                      ConfigStep::Program, fraction, fraction);
        if (done == Polled::CableFailed) return ConfigResult::CableFailed;
        if (done == Polled::NotReady) return ConfigResult::ProgramFailed;
        work.Report(ConfigStep::Program,
                    static_cast<double>(block + 1) / static_cast<double>(blocks));
        if (work.CancelAsked() && block + 1 < blocks) return ConfigResult::Cancelled;
    }
    Instruct(chain, FpgaBypass, XcfBypass);
    TapIdleClocks(1);
    return DeliverCaptures() ? ConfigResult::Done : ConfigResult::CableFailed;
}

// Reads a block back in programming mode: its address, ISC_READ and the read time.
bool ReadBlock(const Chain& chain, std::size_t block, Work& work, ConfigStep step, double fraction,
               std::uint8_t* read) {
    static const std::vector<std::uint8_t> ones(XcfBlockBits, 1);
    Address(chain, static_cast<std::uint32_t>(block) * XcfBlockAddressStep);
    Instruct(chain, FpgaBypass, XcfRead);
    return work.Wait(ReadWaitNs, step, fraction) &&
           ShiftXcfAndCapture(ones.data(), read, XcfBlockBits);
}

ConfigOutcome Verify(const Chain& chain, const std::vector<std::uint8_t>& data, std::size_t blocks,
                     Work& work) {
    std::vector<std::uint8_t> expected(XcfBlockBits);
    std::vector<std::uint8_t> read(XcfBlockBits);
    for (std::size_t block = 0; block < blocks; ++block) {
        const double fraction = static_cast<double>(block) / static_cast<double>(blocks);
        if (!ReadBlock(chain, block, work, ConfigStep::Verify, fraction, read.data()))
            return {ConfigResult::CableFailed};
        BlockBits(data, block, expected.data());
        const auto differs = std::mismatch(expected.begin(), expected.end(), read.begin());
        if (differs.first != expected.end()) {
            const auto bit = static_cast<std::int64_t>(differs.first - expected.begin());
            return {ConfigResult::VerifyFailed,
                    static_cast<std::int64_t>(block * XcfBlockBytes) + bit / 8};
        }
        work.Report(ConfigStep::Verify,
                    static_cast<double>(block + 1) / static_cast<double>(blocks));
        if (work.CancelAsked() && block + 1 < blocks)
            return {ConfigResult::Cancelled, -1, CancelState::FlashUnverified};
    }
    return {ConfigResult::Done};
}

}  // namespace

void EnableXcf(const Chain& chain) {
    Instruct(chain, FpgaBypass, XcfIscEnable);
    ShiftValue(EnableMode, 6);
    TapIdleClocks(1);
}

bool DisableXcf(const Chain& chain, Work& work, ConfigStep step, double fraction, bool wait) {
    Instruct(chain, FpgaBypass, XcfIscDisable);
    if (wait && !work.Wait(DisableWaitNs, step, fraction)) return false;
    Instruct(chain, FpgaBypass, XcfBypass);
    TapIdleClocks(1);
    return DeliverCaptures();
}

bool XcfHoldsDesign(const Chain& chain, Work& work, ConfigStep step, bool& holds) {
    std::vector<std::uint8_t> read(XcfBlockBits);
    if (!ReadBlock(chain, 0, work, step, 1, read.data())) return false;
    // The first bit the FPGA receives is bit 0; the sync word goes most significant bit
    // first.
    std::uint32_t window = 0;
    holds = false;
    for (const std::uint8_t bit : read) {
        window = (window << 1) | bit;
        if (window == SyncWord) holds = true;
    }
    return true;
}

ConfigOutcome WriteFlash(const Chain& chain, const BitFile& file, Work& work) {
    const std::vector<std::uint8_t>& data = file.data;
    const std::size_t blocks = (data.size() + XcfBlockBytes - 1) / XcfBlockBytes;

    // A protected flash would only time out in its erase.
    std::uint8_t capture[8];
    if (!InstructAndCaptureXcf(chain, FpgaBypass, XcfBypass, capture))
        return {ConfigResult::CableFailed};
    if (capture[XcfCaptureWriteProtected] == 1) return {ConfigResult::WriteProtected};

    // An erase cannot be stopped once begun: a cancel during it takes effect after.
    if (const ConfigResult erased = Erase(chain, work); erased != ConfigResult::Done)
        return {erased};
    if (work.CancelAsked()) return {ConfigResult::Cancelled, -1, CancelState::FlashIncomplete};

    ConfigOutcome outcome{Program(chain, data, blocks, work), -1, CancelState::FlashIncomplete};
    const ConfigStep step =
        outcome.result == ConfigResult::Done ? ConfigStep::Verify : ConfigStep::Program;
    if (outcome.result == ConfigResult::Done) outcome = Verify(chain, data, blocks, work);
    if (outcome.result == ConfigResult::CableFailed) return outcome;
    if (!DisableXcf(chain, work, step, 1)) return {ConfigResult::CableFailed};
    if (outcome.result != ConfigResult::Done) return outcome;

    // CONFIG pulses the FPGA's PROG: it clears and loads the design from the flash.
    work.Report(ConfigStep::Start, 0);
    Instruct(chain, FpgaBypass, XcfConfig);
    TapIdleClocks(1);
    Instruct(chain, FpgaBypass, XcfBypass);
    TapIdleClocks(1);
    const ConfigResult loaded = WaitForReload(chain, FlashLoadBoundNs, work);
    if (loaded == ConfigResult::Done) work.Report(ConfigStep::Start, 1);
    return {loaded};
}

}  // namespace config
