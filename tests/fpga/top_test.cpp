// SPDX-License-Identifier: MIT
// The top of the FFT design as it is synthesised (fft_top: the boundary-scan primitive,
// the core, the parallel converter's driver) on a simulated board with the 50 MHz
// oscillator, a model of the primitive's USER1 signals and a converter with its CONVST,
// BUSY and data timing. Time runs in nanoseconds, so that TCK can be set against the
// design clock at any period and phase.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Vfft_top_board.h"
#include "Vfft_top_board__Dpi.h"
#include "board/bulk.h"
#include "sim/adc.h"
#include "sim/fft_design.h"
#include "sim/transform.h"
#include "tests/rtlboard/frames.h"
#include "verilated.h"

namespace {

constexpr std::int64_t kClockNs = 20;  // the board's 50 MHz oscillator

// The board clocks at which the converter took its samples.
std::vector<std::int64_t> ConversionClocks;

}  // namespace

// The converter's input: the simulated board's analog input at that clock.
short fft_top_board_convert(long long clock) {
    ConversionClocks.push_back(clock);
    return sim::ConvertSample(clock * kClockNs);
}

namespace {

// The board and a TAP driver over its JTAG pins. TCK edges fall phaseNs after a design
// clock edge (the clock's edges lie on multiples of 10 ns).
class TopBoard {
  public:
    TopBoard(std::int64_t tckPeriodNs, std::int64_t phaseNs)
        : halfTck_(tckPeriodNs / 2), now_(phaseNs) {
        ConversionClocks.clear();
        top_.clk50 = 0;
        top_.tck = 0;
        top_.tms = 1;
        top_.tdi = 0;
        top_.eval();
    }
    ~TopBoard() { top_.final(); }

    void RunNs(std::int64_t ns) {
        const std::int64_t until = now_ + ns;
        // Clock edges every 10 ns; a TCK edge never falls on one (phase within 1..9 ns).
        for (std::int64_t edge = (now_ / 10 + 1) * 10; edge <= until; edge += 10) {
            top_.clk50 = !top_.clk50;
            top_.eval();
        }
        now_ = until;
    }

    // One TCK cycle from TCK low: TMS and TDI set, TDO sampled, the rising and the falling
    // edge, each after half a period.
    bool Cycle(bool tms, bool tdi) {
        top_.tms = tms;
        top_.tdi = tdi;
        top_.eval();
        const bool tdo = top_.tdo != 0;
        RunNs(halfTck_);
        top_.tck = 1;
        top_.eval();
        RunNs(halfTck_);
        top_.tck = 0;
        top_.eval();
        return tdo;
    }

    // Test-Logic-Reset, Run-Test/Idle, then USER1 in the instruction register.
    void SelectUser1() { SelectUser(0b000010); }
    void SelectUser2() { SelectUser(0b000011); }

    // One data scan of any length from Run-Test/Idle back to it; bit 0 first.
    std::vector<std::uint8_t> DrBits(const std::vector<std::uint8_t>& bits) {
        Cycle(true, false);   // Select-DR
        Cycle(false, false);  // Capture-DR
        Cycle(false, false);  // Shift-DR
        std::vector<std::uint8_t> captured(bits.size());
        for (std::size_t i = 0; i < bits.size(); ++i) {
            captured[i] = Cycle(i + 1 == bits.size(), bits[i] != 0) ? 1 : 0;
        }
        Cycle(true, false);   // Update-DR
        Cycle(false, false);  // Run-Test/Idle
        return captured;
    }

  private:
    void SelectUser(int opcode) {
        for (int i = 0; i < 5; ++i) Cycle(true, false);
        Cycle(false, false);
        Cycle(true, false);  // Select-DR
        Cycle(true, false);  // Select-IR
        Cycle(false, false);
        Cycle(false, false);
        for (int i = 0; i < 6; ++i) Cycle(i == 5, (opcode >> i) & 1);
        Cycle(true, false);   // Update-IR
        Cycle(false, false);  // Run-Test/Idle
    }

  public:
    // One data scan per command, each the shortest way from Update-DR to the next
    // Capture-DR (through Select-DR, 2.5 TCK cycles); the status words captured.
    std::vector<std::uint32_t> Words(const std::vector<std::uint32_t>& commands) {
        std::vector<std::uint32_t> captured;
        Cycle(true, false);  // Select-DR
        for (std::uint32_t command : commands) {
            Cycle(false, false);  // Capture-DR
            Cycle(false, false);  // Shift-DR
            std::uint32_t word = 0;
            for (int i = 0; i < 24; ++i) {
                if (Cycle(i == 23, (command >> i) & 1)) word |= 1u << i;
            }
            Cycle(true, false);  // Update-DR
            Cycle(true, false);  // Select-DR
            captured.push_back(word);
        }
        Cycle(true, false);   // Select-IR
        Cycle(true, false);   // Test-Logic-Reset: USER1 stays loaded only until here
        Cycle(false, false);  // Run-Test/Idle
        return captured;
    }

    Vfft_top_board& Pins() { return top_; }

  private:
    VerilatedContext context_;
    Vfft_top_board top_{&context_};
    std::int64_t halfTck_;
    std::int64_t now_;
};

constexpr std::uint32_t SetAddress(int mem, int addr) {
    return 0x100000u + static_cast<std::uint32_t>((mem & 3) << 16) +
           static_cast<std::uint32_t>(addr & 0x3FF);
}
constexpr std::uint32_t kRead = 0x40000;
constexpr std::uint32_t kBusy = 0x800000;

std::vector<std::uint32_t> WriteCommands(int mem, const std::uint16_t* words, int count) {
    std::vector<std::uint32_t> commands{SetAddress(mem, 0)};
    for (int i = 0; i < count; ++i) commands.push_back(0x80000u + words[i]);
    return commands;
}

// The words of a block as back-to-back reads capture them: the capture of each read
// command shows the word at the address the command before it left.
std::vector<std::uint16_t> ReadBlock(TopBoard& board, int mem, int count) {
    std::vector<std::uint32_t> commands{SetAddress(mem, 0)};
    for (int i = 0; i < count; ++i) commands.push_back(kRead);
    board.SelectUser1();
    const std::vector<std::uint32_t> captured = board.Words(commands);
    std::vector<std::uint16_t> words;
    for (std::size_t i = 1; i < captured.size(); ++i) {
        words.push_back(static_cast<std::uint16_t>(captured[i]));
    }
    return words;
}

TEST(FftTopTest, AFrameFromTheConverterIsTransformedAsSimTransformsIt) {
    // TCK at a third of the design clock, 60 ns.
    TopBoard board(60, 3);
    const rtltest::CoefWords coef = rtltest::ProgramCoefficients(Hanning);
    board.SelectUser1();
    board.Words(WriteCommands(sim::MEM_COEF, coef.data(), sim::kCoefWords));
    ASSERT_TRUE(ConversionClocks.empty());

    // 100 kHz: a sample every 10 us; the frame is 5.12 ms, then the transform.
    board.SelectUser1();
    board.Words({0xA00000});
    board.RunNs(512 * 10'000);
    int polls = 0;
    while ((board.Words({0})[0] & kBusy) != 0 && polls < 100) {
        board.RunNs(10'000);
        ++polls;
    }
    ASSERT_LT(polls, 100) << "still busy";

    // 512 conversions 10 us apart, each CONVST pulse within the converter's timing.
    EXPECT_EQ(board.Pins().adc_conversions, 512u);
    EXPECT_EQ(board.Pins().adc_violations, 0u);
    ASSERT_EQ(ConversionClocks.size(), 512u);
    for (std::size_t i = 1; i < ConversionClocks.size(); ++i) {
        ASSERT_EQ(ConversionClocks[i] - ConversionClocks[0], static_cast<std::int64_t>(i) * 500)
            << "sample " << i;
    }

    // MEM_INPUT holds sim's frame from the first sample's instant, bit-reversed, and
    // MEM_OUTPUT sim's transform of it.
    std::int16_t samples[sim::kFrameSamples];
    sim::ConvertFrame(ConversionClocks[0] * kClockNs, sim::SamplePeriodNs(0), samples);
    rtltest::InputWords expectedInput{};
    for (int i = 0; i < sim::kPoints; ++i) {
        expectedInput[2 * sim::Reverse9(i)] = static_cast<std::uint16_t>(samples[i]);
    }
    const std::vector<std::uint16_t> input = ReadBlock(board, sim::MEM_INPUT, sim::kInputWords);
    EXPECT_TRUE(std::equal(input.begin(), input.end(), expectedInput.begin()))
        << "MEM_INPUT is not sim's frame";
    const rtltest::OutputWords expected = rtltest::SimTransform(expectedInput, coef);
    const std::vector<std::uint16_t> output = ReadBlock(board, sim::MEM_OUTPUT, sim::kOutputWords);
    EXPECT_TRUE(std::equal(output.begin(), output.end(), expected.begin()))
        << "MEM_OUTPUT is not sim's transform";
}

// Update-DR hands the command to the design clock through a two-flip-flop synchroniser;
// the status word the command changes settles six design clocks after the first clock
// edge that sees it, and the next Capture-DR comes 2.5 TCK cycles after the update.
TEST(FftTopTest, TckUpToAThirdOfTheDesignClockReadsEveryWordInItsTurn) {
    std::vector<std::uint16_t> words;
    for (int i = 0; i < 64; ++i) words.push_back(static_cast<std::uint16_t>(0x1357 + 7919 * i));
    const auto readBack = [&](std::int64_t tckNs, std::int64_t phaseNs) {
        TopBoard board(tckNs, phaseNs);
        board.SelectUser1();
        board.Words(WriteCommands(sim::MEM_COEF, words.data(), 64));
        return ReadBlock(board, sim::MEM_COEF, 64);
    };
    // At the ceiling, whatever the phase of TCK against the design clock.
    for (std::int64_t phase : {1, 5, 9}) {
        EXPECT_EQ(readBack(60, phase), words) << "60 ns, phase " << phase << " ns";
    }
    // Faster, each read captures the word before its turn: one read late.
    for (std::int64_t phase : {1, 5, 9}) {
        const std::vector<std::uint16_t> fast = readBack(30, phase);
        ASSERT_EQ(fast.size(), words.size());
        EXPECT_TRUE(std::equal(fast.begin() + 1, fast.end(), words.begin()))
            << "30 ns, phase " << phase << " ns";
    }
}

// USER2 on the synthesised top: a block written in one scan is read back in another, at
// the fastest TCK and whatever its phase against the design clock.
TEST(FftTopTest, BulkBlocksGoBothWaysAtTheFastestTck) {
    std::vector<std::uint16_t> words;
    for (int i = 0; i < 200; ++i) words.push_back(static_cast<std::uint16_t>(0x2468 + 7919 * i));
    const int count = static_cast<int>(words.size());
    const auto bitsOf = [](std::uint32_t header, const std::vector<std::uint16_t>& data,
                           int length) {
        std::vector<std::uint8_t> bits{1};
        for (int i = 0; i < 32; ++i) bits.push_back((header >> i) & 1);
        for (std::uint16_t w : data) {
            for (int i = 0; i < 16; ++i) bits.push_back((w >> i) & 1);
        }
        bits.resize(static_cast<std::size_t>(length), 0);
        return bits;
    };
    const auto field = [](const std::vector<std::uint8_t>& bits, int at) {
        std::uint32_t v = 0;
        for (int i = 0; i < 16; ++i)
            v |= static_cast<std::uint32_t>(bits[static_cast<std::size_t>(at + i)]) << i;
        return v;
    };
    for (std::int64_t phase : {1, 5, 9}) {
        SCOPED_TRACE(phase);
        TopBoard board(60, phase);
        board.SelectUser2();
        const std::uint32_t write = BulkHeader(sim::MEM_COEF, 300, count, true);
        const auto wrote = board.DrBits(bitsOf(write, words, BulkWriteScanBits(count, 0)));
        EXPECT_EQ(field(wrote, BulkAckPosition(0)), BULK_ACK_ACCEPTED | write >> 24);
        const std::uint32_t read = BulkHeader(sim::MEM_COEF, 300, count, false);
        const auto back = board.DrBits(bitsOf(read, {}, BulkReadScanBits(count, 0)));
        EXPECT_EQ(field(back, BulkAckPosition(0)), BULK_ACK_ACCEPTED | read >> 24);
        std::vector<std::uint16_t> got;
        for (int k = 0; k < count; ++k) {
            got.push_back(static_cast<std::uint16_t>(field(back, BulkReadWordPosition(k, 0))));
        }
        EXPECT_EQ(got, words);
    }
}

}  // namespace
