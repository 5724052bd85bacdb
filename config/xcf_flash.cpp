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
// Bounds from the data sheet's erase and program times, with room.
constexpr std::int64_t EraseBoundNs = 40'000'000'000;
constexpr std::int64_t ErasePollNs = 100'000'000;
constexpr std::int64_t ProgramBoundNs = 1'000'000'000;
// After ISC_DISABLE the flash needs 110 ms before it may be used.
constexpr std::int64_t DisableWaitNs = 110'000'000;
// A block's read-back wants about 50 us between XSC_READ and the data scan.
constexpr int ReadClocks = 100;
// The FPGA loads 1 Mbit from the flash at its configuration clock (at least 3 MHz at
// the default rate): well under a second.
constexpr std::int64_t LoadBoundNs = 3'000'000'000;

void ShiftValue(std::uint32_t value, int count) {
    const std::vector<std::uint8_t> bits = Bits(value, count);
    ShiftXcf(bits.data(), count);
}

void Enable(const Chain& chain) {
    Instruct(chain, FpgaBypass, XcfIscEnable);
    ShiftValue(EnableMode, 6);
    TapIdleClocks(1);
}

bool Disable(const Chain& chain, Work& work, ConfigStep step, double fraction) {
    Instruct(chain, FpgaBypass, XcfIscDisable);
    if (!work.Wait(DisableWaitNs, step, fraction)) return false;
    Instruct(chain, FpgaBypass, XcfBypass);
    TapIdleClocks(1);
    return DeliverCaptures();
}

void Address(const Chain& chain, std::uint32_t address) {
    Instruct(chain, FpgaBypass, XcfAddressShift);
    ShiftValue(address, 16);
    TapIdleClocks(1);
}

enum class Polled { Ready, NotReady, CableFailed };

// ISCTESTSTATUS after each wait of pollNs, until ready or boundNs have passed. While it
// waits the step's fraction moves from `from` towards `to`.
Polled PollReady(const Chain& chain, Work& work, std::int64_t pollNs, std::int64_t boundNs,
                 ConfigStep step, double from, double to) {
    const std::int64_t start = Now();
    std::int64_t waited = 0;
    for (int polls = 0;; ++polls) {
        Instruct(chain, FpgaBypass, XcfTestStatus);
        const double fraction =
            from +
            (to - from) * std::min(1.0, static_cast<double>(waited) / static_cast<double>(boundNs));
        if (!work.Wait(pollNs, step, fraction, 1)) return Polled::CableFailed;
        std::uint8_t zeros[8] = {};
        std::uint8_t status[8];
        if (!ShiftXcfAndCapture(zeros, status, 8)) return Polled::CableFailed;
        if (status[StatusReady] == 1) return Polled::Ready;
        waited = Now() - start;
        // A clock that stands still: as many polls as the bound holds.
        if (waited >= boundNs || polls >= boundNs / pollNs) return Polled::NotReady;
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
    Enable(chain);
    Address(chain, EraseAllSectors);
    Instruct(chain, FpgaBypass, XcfIscErase);
    const Polled erased =
        PollReady(chain, work, ErasePollNs, EraseBoundNs, ConfigStep::Erase, 0, 1);
    if (erased == Polled::CableFailed) return ConfigResult::CableFailed;
    if (!Disable(chain, work, ConfigStep::Erase, 1)) return ConfigResult::CableFailed;
    if (erased == Polled::NotReady) return ConfigResult::EraseFailed;
    work.Report(ConfigStep::Erase, 1);
    return ConfigResult::Done;
}

ConfigResult Program(const Chain& chain, const std::vector<std::uint8_t>& data, std::size_t blocks,
                     Work& work) {
    Enable(chain);
    std::vector<std::uint8_t> bits(XcfBlockBits);
    for (std::size_t block = 0; block < blocks; ++block) {
        BlockBits(data, block, bits.data());
        Instruct(chain, FpgaBypass, XcfDataShift);
        ShiftXcf(bits.data(), XcfBlockBits);
        TapIdleClocks(1);
        Address(chain, static_cast<std::uint32_t>(block) * XcfBlockAddressStep);
        Instruct(chain, FpgaBypass, XcfIscProgram);
        // The first block also sets up the array: it takes longer.
        const Polled done =
            PollReady(chain, work, block == 0 ? 14'000'000 : 500'000, ProgramBoundNs,
                      ConfigStep::Program, static_cast<double>(block) / static_cast<double>(blocks),
                      static_cast<double>(block) / static_cast<double>(blocks));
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

ConfigOutcome Verify(const Chain& chain, const std::vector<std::uint8_t>& data, std::size_t blocks,
                     Work& work) {
    std::vector<std::uint8_t> expected(XcfBlockBits);
    std::vector<std::uint8_t> read(XcfBlockBits);
    const std::vector<std::uint8_t> ones(XcfBlockBits, 1);
    for (std::size_t block = 0; block < blocks; ++block) {
        Address(chain, static_cast<std::uint32_t>(block) * XcfBlockAddressStep);
        Instruct(chain, FpgaBypass, XcfRead);
        TapIdleClocks(ReadClocks);
        if (!ShiftXcfAndCapture(ones.data(), read.data(), XcfBlockBits))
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
        if (work.CancelAsked() && block + 1 < blocks) return {ConfigResult::Cancelled};
    }
    return {ConfigResult::Done};
}

}  // namespace

ConfigOutcome WriteFlash(const Chain& chain, const BitFile& file, Work& work) {
    const std::vector<std::uint8_t>& data = file.data;
    const std::size_t blocks = (data.size() + XcfBlockBytes - 1) / XcfBlockBytes;

    // An erase cannot be stopped once begun: a cancel during it takes effect after.
    if (const ConfigResult erased = Erase(chain, work); erased != ConfigResult::Done)
        return {erased};
    if (work.CancelAsked()) return {ConfigResult::Cancelled};

    ConfigOutcome outcome{Program(chain, data, blocks, work)};
    if (outcome.result == ConfigResult::Done) outcome = Verify(chain, data, blocks, work);
    if (outcome.result == ConfigResult::CableFailed) return outcome;
    if (!Disable(chain, work, ConfigStep::Verify, 1)) return {ConfigResult::CableFailed};
    if (outcome.result != ConfigResult::Done) return outcome;

    // CONFIG pulses the FPGA's PROG: it clears and loads the design from the flash.
    work.Report(ConfigStep::Start, 0);
    Instruct(chain, FpgaBypass, XcfConfig);
    TapIdleClocks(1);
    Instruct(chain, FpgaBypass, XcfBypass);
    TapIdleClocks(1);
    std::uint8_t capture[6];
    if (!WaitForFpga(chain, true, LoadBoundNs, ConfigStep::Start, work, capture))
        return {ConfigResult::CableFailed};
    work.Report(ConfigStep::Start, 1);
    if (capture[FpgaCaptureDone] == 1) return {ConfigResult::Done};
    return {capture[FpgaCaptureInit] == 0 ? ConfigResult::CrcError : ConfigResult::NotDone};
}

}  // namespace config
