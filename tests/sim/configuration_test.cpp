// SPDX-License-Identifier: MIT
// The simulated FPGA's configuration over JTAG and from the flash, with bitstreams from
// the test bitstream generator (which shares no code with the checker in sim/).
#include <gtest/gtest.h>

#include <vector>

#include "sim/port_board.h"
#include "testbit/bit_file.h"
#include "tests/sim/cable.h"

namespace {

using simtest::Cable;
using testbit::BitOptions;
using testbit::Flaw;
using testbit::StartupClock;

constexpr std::uint32_t kCfgIn = 0x05, kJprogram = 0x0B, kJstart = 0x0C, kBypass = 0x3F;
constexpr std::uint32_t kUser1 = 0x02;

// Board time on the instant clock is TCK periods: the clocks that make a time.
constexpr int Clocks(std::int64_t ns) {
    return static_cast<int>(ns / sim::kTckPeriodNs + 1);
}
// A whole XC3S200 bitstream clocked in from the flash, with room.
constexpr int kFlashLoadClocks = Clocks(sim::kClearNs + 1'100'000 * sim::kCclkNs);

// Drives a chain of XCF and FPGA (or the FPGA alone) from Run-Test/Idle.
class Chain {
  public:
    Chain(sim::Board& board, bool withXcf) : cable_(board), withXcf_(withXcf) { cable_.GoIdle(); }

    // Loads the FPGA's instruction (the flash in BYPASS); returns the FPGA's IR capture.
    std::uint32_t FpgaIr(std::uint32_t ir) {
        const int len = withXcf_ ? 14 : 6;
        return static_cast<std::uint32_t>(cable_.Ir((0xFFu << 6) | ir, len) & 0x3F);
    }
    // Loads the flash's instruction (the FPGA in BYPASS).
    void XcfIr(std::uint32_t ir) { cable_.Ir((ir << 6) | kBypass, 14); }

    // One data scan of any length, bits in order; returns the bits seen on TDO.
    std::vector<bool> Dr(const std::vector<bool>& bits) {
        cable_.Step(true);
        cable_.Step(false);
        cable_.Step(false);  // Shift-DR
        std::vector<bool> out(bits.size());
        for (std::size_t i = 0; i < bits.size(); ++i) {
            cable_.Tms(i + 1 == bits.size());
            cable_.Tdi(bits[i]);
            out[i] = cable_.Tdo();
            cable_.Pulse();
        }
        cable_.Step(true);   // Update-DR
        cable_.Step(false);  // Run-Test/Idle
        return out;
    }
    void Idle(int clocks) {
        for (int i = 0; i < clocks; ++i) cable_.Step(false);
    }
    std::uint32_t User1Status() {
        FpgaIr(kUser1);
        const int len = withXcf_ ? 25 : 24;
        return static_cast<std::uint32_t>(cable_.Dr(0, len) & 0xFFFFFF);
    }
    Cable& RawCable() { return cable_; }

    // The JTAG configuration flow: JPROGRAM, the clearing, CFG_IN with the data, JSTART
    // and clocks.
    void Configure(const std::vector<std::uint8_t>& data, int startupClocks = 16) {
        FpgaIr(kJprogram);
        Idle(Clocks(sim::kClearNs));
        FpgaIr(kCfgIn);
        Dr(Bits(data));
        FpgaIr(kJstart);
        Idle(startupClocks);
        FpgaIr(kBypass);
    }

    static std::vector<bool> Bits(const std::vector<std::uint8_t>& bytes) {
        std::vector<bool> bits;
        bits.reserve(bytes.size() * 8);
        for (std::uint8_t b : bytes) {
            for (int i = 7; i >= 0; --i) bits.push_back(((b >> i) & 1) != 0);
        }
        return bits;
    }

  private:
    Cable cable_;
    bool withXcf_;
};

struct LoadCase {
    const char* name;
    BitOptions options;
    std::uint32_t irCapture;  // FPGA Capture-IR afterwards: DONE, INIT, 0001
    sim::DesignKind kind;
    bool crcError;
};

void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

class JtagLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(JtagLoad, OnlyAGoodBitstreamConfigures) {
    const LoadCase& c = GetParam();
    for (const char* model : {"blank", "xcf", "fpga"}) {
        SCOPED_TRACE(model);
        sim::InstantClock clock;
        auto board = sim::MakeBoard(model, clock);
        auto& pb = dynamic_cast<sim::PortBoard&>(*board);
        Chain chain(*board, pb.Chain().size() == 2);
        chain.Configure(testbit::MakeBitstream(c.options));
        EXPECT_EQ(chain.FpgaIr(kBypass), c.irCapture);
        EXPECT_EQ(pb.Fpga().Kind(), c.kind);
        EXPECT_EQ(pb.Fpga().CrcError(), c.crcError);
        const std::uint32_t status = chain.User1Status();
        if (c.kind == sim::DesignKind::Fft) {
            EXPECT_EQ(status & 0x70000u, 0x50000u) << "the design's signature";
        } else {
            EXPECT_NE(status & 0x70000u, 0x50000u);
        }
    }
}

BitOptions With(Flaw flaw) {
    BitOptions o;
    o.flaw = flaw;
    return o;
}
BitOptions Named(const char* design) {
    BitOptions o;
    o.design = design;
    return o;
}
BitOptions Cclk() {
    BitOptions o;
    o.startup = StartupClock::Cclk;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Bitstreams, JtagLoad,
    ::testing::Values(LoadCase{"fft", {}, 0x31, sim::DesignKind::Fft, false},
                      LoadCase{"other", Named("blinky"), 0x31, sim::DesignKind::Other, false},
                      LoadCase{"badcrc", With(Flaw::BadCrc), 0x01, sim::DesignKind::None, true},
                      LoadCase{"wrongdevice", With(Flaw::WrongDevice), 0x01, sim::DesignKind::None,
                               false},
                      // Half the data: no START, nothing wrong seen yet, DONE stays low.
                      LoadCase{"cut", With(Flaw::Cut), 0x11, sim::DesignKind::None, false},
                      // Start-up on CCLK never runs when loaded over JTAG.
                      LoadCase{"cclk", Cclk(), 0x11, sim::DesignKind::None, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Configuration, StartupNeedsItsClocksInRunTestIdleWithJstart) {
    sim::InstantClock clock;
    auto board = sim::MakeBoard("blank", clock);
    auto& pb = dynamic_cast<sim::PortBoard&>(*board);
    Chain chain(*board, true);
    chain.FpgaIr(kJprogram);
    chain.Idle(Clocks(sim::kClearNs));
    chain.FpgaIr(kCfgIn);
    chain.Dr(Chain::Bits(testbit::MakeBitstream({})));
    chain.FpgaIr(kBypass);
    chain.Idle(32);  // clocks under another instruction do not count
    EXPECT_FALSE(pb.Fpga().Done());
    chain.FpgaIr(kJstart);
    chain.Idle(3);  // DONE_cycle 4
    EXPECT_FALSE(pb.Fpga().Done());
    chain.Idle(1);
    EXPECT_TRUE(pb.Fpga().Done());
    EXPECT_EQ(pb.Fpga().Design(), nullptr) << "GWE_cycle 6 not reached";
    chain.Idle(2);
    EXPECT_NE(pb.Fft(), nullptr);
}

TEST(Configuration, JprogramClearsTheDesignAndReloadingClearsItsMemories) {
    sim::InstantClock clock;
    auto board = sim::MakeBoard("xcf", clock);
    auto& pb = dynamic_cast<sim::PortBoard&>(*board);
    Chain chain(*board, true);
    simtest::User1Host host(chain.RawCable(), true);
    const std::uint16_t word = 0x1234;
    host.WriteBlock(sim::MEM_COEF, 5, &word, 1);
    ASSERT_EQ(pb.Fft()->CoefMemory()[5], 0x1234);

    EXPECT_EQ(chain.FpgaIr(kJprogram), 0x31);
    // The memory clears with INIT low; a bitstream whose sync word comes meanwhile is lost.
    EXPECT_EQ(chain.FpgaIr(kCfgIn), 0x01);
    chain.Dr(Chain::Bits(testbit::MakeBitstream({})));
    chain.FpgaIr(kJstart);
    chain.Idle(16);
    EXPECT_EQ(chain.FpgaIr(kBypass), 0x11) << "DONE low, INIT high: blank";
    // INIT stays low for the clearing time, counted in TCK periods.
    chain.FpgaIr(kJprogram);
    chain.Idle(Clocks(sim::kClearNs) - 40);
    EXPECT_EQ(chain.FpgaIr(kBypass), 0x01);
    chain.Idle(40);
    EXPECT_EQ(chain.FpgaIr(kBypass), 0x11);
    EXPECT_EQ(pb.Fft(), nullptr);
    EXPECT_EQ(chain.User1Status(), 0u) << "USER1 acts as BYPASS";

    chain.Configure(testbit::MakeBitstream({}));
    ASSERT_NE(pb.Fft(), nullptr);
    std::uint16_t back = 0xFFFF;
    host.ReadBlock(sim::MEM_COEF, 5, &back, 1);
    EXPECT_EQ(back, 0);
}

TEST(Configuration, ACrcErrorLastsUntilTheNextJprogram) {
    sim::InstantClock clock;
    auto board = sim::MakeBoard("blank", clock);
    auto& pb = dynamic_cast<sim::PortBoard&>(*board);
    Chain chain(*board, true);
    chain.Configure(testbit::MakeBitstream(With(Flaw::BadCrc)));
    // A good bitstream after the error, without JPROGRAM, is ignored.
    chain.FpgaIr(kCfgIn);
    chain.Dr(Chain::Bits(testbit::MakeBitstream({})));
    chain.FpgaIr(kJstart);
    chain.Idle(16);
    EXPECT_EQ(chain.FpgaIr(kBypass), 0x01);
    chain.Configure(testbit::MakeBitstream({}));
    EXPECT_EQ(chain.FpgaIr(kBypass), 0x31);
    EXPECT_EQ(pb.Fpga().Kind(), sim::DesignKind::Fft);
}

// The flash's programming flow, as a programmer runs it over the pins.
class Programmer {
  public:
    explicit Programmer(Chain& chain) : chain_(chain) {}
    // ISC_ENABLE with its data (the FPGA's bypass bit first).
    void Enable(std::uint32_t data = sim::kXcfEnableData) {
        chain_.XcfIr(sim::kXcfIscEnable);
        std::vector<bool> bits{false};
        for (int i = 0; i < 6; ++i) bits.push_back(((data >> i) & 1) != 0);
        chain_.Dr(bits);
    }
    // ISC_ERASE of the sectors the address selects, held for holdNs.
    void Erase(std::uint32_t address = 1, std::int64_t holdNs = sim::kXcfEraseHoldNs) {
        Address(address);
        chain_.XcfIr(sim::kXcfIscErase);
        chain_.Idle(Clocks(holdNs));
    }
    void Address(std::uint32_t a) {
        chain_.XcfIr(sim::kXcfIscAddressShift);
        std::vector<bool> bits;
        for (int i = 0; i < 16; ++i) bits.push_back(((a >> i) & 1) != 0);
        chain_.Dr(bits);
    }
    // Each row programmed and held for its time (the first after an erase takes longest).
    void Program(const std::vector<std::uint8_t>& data) {
        for (std::size_t row = 0; row * 512 < data.size(); ++row) {
            std::vector<std::uint8_t> page(512, 0xFF);
            for (std::size_t i = 0; i < 512 && row * 512 + i < data.size(); ++i) {
                page[i] = data[row * 512 + i];
            }
            chain_.XcfIr(sim::kXcfIscDataShift);
            chain_.Dr(Chain::Bits(page));
            Address(static_cast<std::uint32_t>(row * sim::kXcfAddressPerRow));
            chain_.XcfIr(sim::kXcfIscProgram);
            chain_.Idle(Clocks(row == 0 ? sim::kXcfFirstProgramNs : sim::kXcfProgramNs));
        }
    }
    std::vector<std::uint8_t> ReadRow(std::size_t row, std::int64_t waitNs = sim::kXcfReadNs) {
        Address(static_cast<std::uint32_t>(row * sim::kXcfAddressPerRow));
        chain_.XcfIr(sim::kXcfIscRead);
        chain_.Idle(Clocks(waitNs));
        // The FPGA's bypass bit comes out first.
        const std::vector<bool> bits = chain_.Dr(std::vector<bool>(4096 + 1, false));
        std::vector<std::uint8_t> bytes(512, 0);
        for (int k = 0; k < 4096; ++k) {
            if (bits[k + 1]) bytes[k / 8] |= static_cast<std::uint8_t>(0x80 >> (k % 8));
        }
        return bytes;
    }
    std::uint32_t Status() {
        chain_.XcfIr(sim::kXcfTestStatus);
        const std::vector<bool> bits = chain_.Dr(std::vector<bool>(8 + 1, false));
        std::uint32_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint32_t{bits[i + 1]} << i;
        return v;
    }
    // The XCF's Capture-IR, with the FPGA's instruction BYPASS.
    std::uint32_t IrCapture() {
        return static_cast<std::uint32_t>(chain_.RawCable().Ir(0x3FFF, 14) >> 6) & 0xFF;
    }
    void Disable() {
        chain_.XcfIr(sim::kXcfIscDisable);
        chain_.Idle(Clocks(sim::kXcfDisableNs));
    }

  private:
    Chain& chain_;
};

TEST(XcfFlash, ProgramVerifyAndTheFpgaLoadsFromItOnConfigJprogramAndPowerCycle) {
    sim::InstantClock clock;
    auto board = sim::MakeBoard("blank", clock);
    auto& pb = dynamic_cast<sim::PortBoard&>(*board);
    Chain chain(*board, true);
    Programmer prom(chain);
    const std::vector<std::uint8_t> data = testbit::MakeBitstream(Cclk());

    prom.Program(data);  // outside programming mode: nothing changes
    EXPECT_EQ(pb.Flash()->Contents()[0], 0xFF);

    prom.Enable();
    prom.Erase();
    chain.Idle(Clocks(sim::kXcfEraseNs - sim::kXcfEraseHoldNs));
    EXPECT_EQ(prom.Status() & 0x04, 0x04u);
    prom.Program(data);
    EXPECT_EQ(prom.Status() & 0x04, 0x04u);
    for (std::size_t row : {std::size_t{0}, std::size_t{100}, data.size() / 512}) {
        const std::vector<std::uint8_t> back = prom.ReadRow(row);
        for (std::size_t i = 0; i < 512; ++i) {
            const std::size_t at = row * 512 + i;
            ASSERT_EQ(back[i], at < data.size() ? data[at] : 0xFF)
                << "row " << row << " byte " << i;
        }
    }
    // While programming, a JPROGRAM finds the flash's outputs off.
    chain.FpgaIr(kJprogram);
    chain.Idle(kFlashLoadClocks);
    EXPECT_EQ(chain.FpgaIr(kBypass), 0x11);
    prom.Disable();

    chain.XcfIr(sim::kXcfConfig);
    chain.Idle(kFlashLoadClocks);
    EXPECT_EQ(chain.FpgaIr(kBypass), 0x31) << "CONFIG: loaded from the flash";
    EXPECT_EQ(pb.Fpga().Kind(), sim::DesignKind::Fft);

    chain.FpgaIr(kJprogram);
    chain.Idle(kFlashLoadClocks);
    EXPECT_EQ(chain.FpgaIr(kBypass), 0x31) << "JPROGRAM: loaded again";

    pb.PowerCycle();
    Chain after(*board, true);
    EXPECT_EQ(after.FpgaIr(kBypass), 0x31) << "power-up: loaded";
    EXPECT_EQ(after.User1Status() & 0x70000u, 0x50000u);
}

TEST(XcfFlash, WhatTheFpgaCannotStartLeavesItBlankAfterAPowerCycle) {
    struct Case {
        const char* name;
        BitOptions options;
        std::uint32_t irCapture;
    };
    for (const Case& c : {Case{"erased", {}, 0x11}, Case{"jtag start-up clock", {}, 0x11},
                          Case{"bad crc", With(Flaw::BadCrc), 0x01}}) {
        SCOPED_TRACE(c.name);
        sim::InstantClock clock;
        auto board = sim::MakeBoard("xcf", clock);
        auto& pb = dynamic_cast<sim::PortBoard&>(*board);
        BitOptions o = c.options;
        if (o.flaw == Flaw::BadCrc) o.startup = StartupClock::Cclk;
        if (std::string(c.name) != "erased") pb.Flash()->SetContents(testbit::MakeBitstream(o));
        pb.PowerCycle();
        Chain chain(*board, true);
        EXPECT_EQ(chain.FpgaIr(kBypass), c.irCapture);
        EXPECT_EQ(pb.Fft(), nullptr);
    }
}

// Each rule of the flash's programming that a host can break, and what breaking it
// leaves behind.
TEST(XcfFlash, OperationsNeedTheirDataTheirTimeAndAnUnprotectedFlash) {
    sim::InstantClock clock;
    auto board = sim::MakeBoard("blank", clock);
    auto& pb = dynamic_cast<sim::PortBoard&>(*board);
    sim::XcfFlash& flash = *pb.Flash();
    Chain chain(*board, true);
    Programmer prom(chain);
    const std::vector<std::uint8_t> design = testbit::MakeBitstream(Cclk());
    const std::vector<std::uint8_t> row0(design.begin(), design.begin() + 512);

    prom.Enable(0x3F);
    EXPECT_FALSE(flash.Programming()) << "ISC_ENABLE with other data";
    prom.Enable();
    ASSERT_TRUE(flash.Programming());

    // An erase cut short by the status read leaves its cells half erased: zeros.
    prom.Erase(1, sim::kXcfEraseHoldNs / 2);
    EXPECT_EQ(prom.Status() & 0x04, 0x04u) << "stopped";
    EXPECT_EQ(flash.Contents()[1000], 0x00);
    // Held for its time, it erases and stays busy for the erase time; without the
    // sector's bit in its address, it erases nothing.
    prom.Erase();
    EXPECT_EQ(prom.Status() & 0x04, 0u) << "busy";
    EXPECT_EQ(flash.Contents()[1000], 0xFF);
    chain.Idle(Clocks(sim::kXcfEraseNs));
    EXPECT_EQ(prom.Status() & 0x04, 0x04u);
    flash.SetContents(design);
    prom.Erase(0);
    chain.Idle(Clocks(sim::kXcfEraseNs));
    prom.Status();
    EXPECT_EQ(flash.Contents(), [&] {
        std::vector<std::uint8_t> image(sim::kXcfBytes, 0xFF);
        std::copy(design.begin(), design.end(), image.begin());
        return image;
    }());
    prom.Erase();
    chain.Idle(Clocks(sim::kXcfEraseNs));

    // A program cut short leaves its row; the row is read only after the read time.
    chain.XcfIr(sim::kXcfIscDataShift);
    chain.Dr([&] {
        std::vector<bool> bits{false};
        for (bool b : Chain::Bits(row0)) bits.push_back(b);
        return bits;
    }());
    prom.Address(0);
    chain.XcfIr(sim::kXcfIscProgram);
    chain.Idle(Clocks(sim::kXcfFirstProgramNs) / 2);
    EXPECT_EQ(prom.ReadRow(0), std::vector<std::uint8_t>(512, 0xFF));
    prom.Program(design);
    EXPECT_EQ(prom.ReadRow(0), row0);
    EXPECT_EQ(prom.ReadRow(0, sim::kXcfReadNs / 2), std::vector<std::uint8_t>(512, 0x00));
    // ISC_READ outside programming mode is BYPASS: one bit, not the row.
    prom.Disable();
    EXPECT_NE(prom.ReadRow(0), row0);

    // Write protection shows in Capture-IR; an erase then never ends and erases nothing.
    EXPECT_EQ(prom.IrCapture(), 0x01u);
    flash.SetWriteProtected(true);
    EXPECT_EQ(prom.IrCapture(), 0x11u);
    prom.Enable();
    prom.Erase();
    chain.Idle(Clocks(sim::kXcfEraseNs));
    EXPECT_EQ(prom.Status() & 0x04, 0u);
    EXPECT_TRUE(std::equal(row0.begin(), row0.end(), flash.Contents().begin()));
}

// After PROG_B the FPGA clears, then clocks the flash's bitstream in at CCLK: DONE rises
// only after the whole load. A bitstream shifted into CFG_IN meanwhile mixes with it,
// unless the flash's outputs are off (programming mode).
TEST(XcfFlash, AReloadTakesItsTimeAndMixesWithABitstreamShiftedMeanwhile) {
    sim::InstantClock clock;
    auto board = sim::MakeBoard("xcf", clock);
    auto& pb = dynamic_cast<sim::PortBoard&>(*board);
    BitOptions blinky = Cclk();
    blinky.design = "blinky";
    pb.Flash()->SetContents(testbit::MakeBitstream(blinky));
    Chain chain(*board, true);

    chain.XcfIr(sim::kXcfConfig);
    EXPECT_EQ(chain.FpgaIr(kBypass), 0x01) << "clearing";
    chain.Idle(Clocks(sim::kClearNs));
    EXPECT_EQ(chain.FpgaIr(kBypass), 0x11) << "loading";
    chain.Idle(Clocks(1'000'000 * sim::kCclkNs));
    EXPECT_EQ(chain.FpgaIr(kBypass), 0x11) << "still loading";
    chain.Idle(kFlashLoadClocks);
    EXPECT_EQ(chain.FpgaIr(kBypass), 0x31);
    EXPECT_EQ(pb.Fpga().Kind(), sim::DesignKind::Other);

    chain.Configure(testbit::MakeBitstream({}));
    EXPECT_EQ(chain.FpgaIr(kBypass), 0x01);
    EXPECT_TRUE(pb.Fpga().CrcError());

    Programmer prom(chain);
    prom.Enable();
    chain.Configure(testbit::MakeBitstream({}));
    EXPECT_EQ(chain.FpgaIr(kBypass), 0x31);
    EXPECT_EQ(pb.Fpga().Kind(), sim::DesignKind::Fft);
}

}  // namespace
