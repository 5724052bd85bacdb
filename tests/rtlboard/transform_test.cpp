// SPDX-License-Identifier: MIT
// The Verilog transform, word for word against the simulated board's fixed-point
// transform: the program's coefficient images and test frames, and frames that reach
// the edges of the arithmetic (saturation, the 17-bit windowed sample, ties).

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <span>
#include <string>

#include "fpga/rtlboard/rtl_board.h"
#include "sim/fft_design.h"
#include "tests/rtlboard/frames.h"
#include "tests/rtlboard/rtl_host.h"

namespace {

using rtlboard::RtlBoard;
using rtltest::ProgramCoefficients;
using rtltest::ProgramFrame;
using rtltest::RtlHost;
using Coef = rtltest::CoefWords;
using Input = rtltest::InputWords;
using Output = rtltest::OutputWords;

// One board for the whole run of a test, as the program keeps one.
class RtlTransform {
  public:
    RtlTransform() : host_(board_) { host_.Reset(); }

    void LoadCoefficients(const Coef& coef) {
        host_.WriteBlock(sim::MEM_COEF, 0, coef.data(), sim::kCoefWords);
    }
    Output Transform(const Input& input) {
        host_.WriteBlock(sim::MEM_INPUT, 0, input.data(), sim::kInputWords);
        host_.Start(-1);
        EXPECT_GT(host_.WaitDone(), 0) << "busy never cleared";
        Output out{};
        host_.ReadBlock(sim::MEM_OUTPUT, 0, out.data(), sim::kOutputWords);
        return out;
    }
    RtlHost& Host() { return host_; }

  private:
    RtlBoard board_;
    RtlHost host_;
};

void ExpectSameWords(const Output& rtl, const Output& expected, const std::string& what) {
    int mismatches = 0;
    for (int i = 0; i < sim::kOutputWords; ++i) {
        if (rtl[i] != expected[i] && mismatches++ < 4) {
            ADD_FAILURE() << what << ": word " << i << " is " << static_cast<std::int16_t>(rtl[i])
                          << ", sim/ gives " << static_cast<std::int16_t>(expected[i]);
        }
    }
    EXPECT_EQ(mismatches, 0) << what;
}

class RtlProgramFrameTest : public testing::TestWithParam<int> {};

// Every test source of the program through one window per test case, on one board.
TEST_P(RtlProgramFrameTest, EveryTestSourceGivesTheWordsOfSim) {
    const int window = GetParam();
    const Coef coef = ProgramCoefficients(window);
    RtlTransform rtl;
    rtl.LoadCoefficients(coef);
    for (int source : {Sine, Pwm, Triangle, Am, Fm, Noise}) {
        const Input input = ProgramFrame(source, 3);
        ExpectSameWords(rtl.Transform(input), rtltest::SimTransform(input, coef),
                        "window " + std::to_string(window) + ", source " + std::to_string(source));
    }
}

std::string WindowName(const testing::TestParamInfo<int>& info) {
    static const char* const kNames[] = {"Rectangular", "Hanning", "Hamming", "Gaussian"};
    return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Windows, RtlProgramFrameTest,
                         testing::Values(Rectangular, Hanning, Hamming, Gaussian), WindowName);

TEST(RtlTransformTest, ArithmeticEdgesGiveTheWordsOfSim) {
    RtlTransform rtl;
    std::mt19937 rng(512);
    struct Case {
        const char* name;
        std::uint16_t (*coefWord)(std::mt19937&, int);
        std::uint16_t (*inputWord)(std::mt19937&, int);
    };
    const Case cases[] = {
        // Any 16-bit twiddle and window word, -32768 included: saturation in every stage.
        {"random words", [](std::mt19937& r, int) { return static_cast<std::uint16_t>(r()); },
         [](std::mt19937& r, int) { return static_cast<std::uint16_t>(r()); }},
        // -32768 times a window of -32768 is +32768 after rounding: the 17-bit sample.
        {"full-scale negative",
         [](std::mt19937&, int i) { return static_cast<std::uint16_t>(i < 512 ? 0x7FFF : 0x8000); },
         [](std::mt19937&, int) { return std::uint16_t{0x8000}; }},
        // Small odd words make many exact halves: the ties go to even.
        {"ties",
         [](std::mt19937&, int i) { return static_cast<std::uint16_t>(i < 512 ? 0x4000 : 0x7FFF); },
         [](std::mt19937& r, int) { return static_cast<std::uint16_t>((r() % 7) - 3); }},
    };
    for (const Case& c : cases) {
        Coef coef{};
        for (int i = 0; i < sim::kCoefWords; ++i) coef[i] = c.coefWord(rng, i);
        Input input{};
        for (int i = 0; i < sim::kInputWords; ++i) input[i] = c.inputWord(rng, i);
        rtl.LoadCoefficients(coef);
        ExpectSameWords(rtl.Transform(input), rtltest::SimTransform(input, coef), c.name);
    }
}

TEST(RtlTransformTest, TransformKeepsTheInputAndIgnoresAStartWhileBusy) {
    RtlTransform rtl;
    const Coef coef = ProgramCoefficients(Hanning);
    const Input input = ProgramFrame(Sine, 0);
    rtl.LoadCoefficients(coef);
    RtlHost& host = rtl.Host();
    host.WriteBlock(sim::MEM_INPUT, 0, input.data(), sim::kInputWords);
    host.Start(-1);
    host.Start(0);  // an A/D start while busy is lost: no frame overwrites MEM_INPUT
    ASSERT_GT(host.WaitDone(), 0);
    Output out{};
    host.ReadBlock(sim::MEM_OUTPUT, 0, out.data(), sim::kOutputWords);
    ExpectSameWords(out, rtltest::SimTransform(input, coef), "sine, second start ignored");
    Input after{};
    host.ReadBlock(sim::MEM_INPUT, 0, after.data(), sim::kInputWords);
    EXPECT_EQ(after, input);
}

}  // namespace
