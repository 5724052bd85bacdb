// lamero-capture's command line: what each option sets, and each usage error.
#include "capture/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CaptureCommand Parse(std::vector<std::string> args, CaptureOptions& options, std::string& text) {
    args.insert(args.begin(), "lamero-capture");
    return ParseCaptureOptions(args, options, text);
}

TEST(CaptureOptionsTest, DefaultsAreTheWindowsStartingSelections) {
    CaptureOptions o;
    std::string text;
    ASSERT_EQ(Parse({}, o, text), CaptureCommand::Run);
    EXPECT_FALSE(o.simulate);
    EXPECT_EQ(o.base, 0x378);
    EXPECT_EQ(o.inputSource, 0);
    EXPECT_EQ(o.rateItem, 3);
    EXPECT_EQ(o.windowKind, 1);
    EXPECT_EQ(o.frames, 1);
    EXPECT_EQ(o.format, FrameFormat::Csv);
    EXPECT_TRUE(o.output.empty());
}

TEST(CaptureOptionsTest, EveryOptionSetsItsField) {
    CaptureOptions o;
    std::string text;
    ASSERT_EQ(Parse({"--simulate=fpga", "--port", "0x3BC", "--source=noise", "--rate", "50k",
                     "--frames", "200", "--format", "npy", "-o", "out.npy"},
                    o, text),
              CaptureCommand::Run)
        << text;
    EXPECT_TRUE(o.simulate);
    EXPECT_EQ(o.model, "fpga");
    EXPECT_EQ(o.base, 0x3BC);
    EXPECT_EQ(o.inputSource, 6);
    EXPECT_EQ(o.rateItem, 5);
    EXPECT_EQ(o.windowKind, 0);  // a test waveform goes with the rectangular window
    EXPECT_EQ(o.frames, 200);
    EXPECT_EQ(o.format, FrameFormat::Npy);
    EXPECT_EQ(o.output, "out.npy");

    ASSERT_EQ(
        Parse({"--simulate", "--window", "gauss", "--seconds", "2.5", "--format=raw"}, o, text),
        CaptureCommand::Run);
    EXPECT_EQ(o.model, "xcf");
    EXPECT_EQ(o.windowKind, 3);
    EXPECT_DOUBLE_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.format, FrameFormat::Raw);

    ASSERT_EQ(Parse({"--cable", "xvc://bench:2600", "--parport=/dev/parport1"}, o, text),
              CaptureCommand::Error);
    ASSERT_EQ(Parse({"--cable", "xvc://bench:2600"}, o, text), CaptureCommand::Run);
    EXPECT_EQ(o.xvcHost, "bench");
    EXPECT_EQ(o.xvcPort, 2600);
    ASSERT_EQ(Parse({"--parport", "/dev/parport1", "--port", "0x278"}, o, text),
              CaptureCommand::Run);
    EXPECT_EQ(o.parport, "/dev/parport1");
    EXPECT_EQ(o.base, 0x278);
}

TEST(CaptureOptionsTest, UsageErrorsNameTheProblem) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--source", "square"}, "--source takes ad|sine"},
        {{"--rate", "3k"}, "--rate takes"},
        {{"--window", "kaiser"}, "--window takes"},
        {{"--format", "wav"}, "--format takes"},
        {{"--port", "0x379"}, "--port takes"},
        {{"--port", "888"}, "--port takes"},
        {{"--port", "0x378z"}, "--port takes"},
        {{"--frames", "0"}, "--frames takes"},
        {{"--frames", "ten"}, "--frames takes"},
        {{"--frames", "2147483648"}, "--frames takes"},
        {{"--seconds", "-1"}, "--seconds takes"},
        {{"--seconds", "nan"}, "--seconds takes"},
        {{"--frames", "5", "--seconds", "1"}, "do not go together"},
        {{"--frames"}, "missing value after '--frames'"},
        {{"--simulate=nosuch"}, "unknown board model 'nosuch'"},
        {{"--simulate", "--cable", "xvc://h"}, "does not go with --cable"},
        {{"--simulate", "--parport", "/dev/parport0"}, "does not go with --simulate"},
        {{"--cable", "tcp://h"}, "--cable takes xvc://"},
        {{"--source", "sine", "--window", "hanning"}, "always taken with --window rect"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"stray"}, "unexpected argument 'stray'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        CaptureOptions o;
        std::string text;
        EXPECT_EQ(Parse(c.args, o, text), CaptureCommand::Error);
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
}

TEST(CaptureOptionsTest, HelpShowsTheExamplesAndTheModels) {
    CaptureOptions o;
    std::string text;
    ASSERT_EQ(Parse({"--frames", "3", "--help"}, o, text), CaptureCommand::Exit);
    EXPECT_NE(text.find("lamero-capture --simulate --source sine --frames 4 -o sine.csv"),
              std::string::npos);
    EXPECT_NE(text.find("np.load('adc.npy')"), std::string::npos);
    EXPECT_NE(text.find("unplug"), std::string::npos);
    ASSERT_EQ(Parse({"--version"}, o, text), CaptureCommand::Exit);
    EXPECT_EQ(text.rfind("lamero-capture ", 0), 0u);
}

}  // namespace
