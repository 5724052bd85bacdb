// SPDX-License-Identifier: MIT
// lamero-capture's command line: what each option sets, and each usage error.
#include "capture/options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "measure/units.h"
#include "record/npy.h"
#include "session/board_options.h"

namespace {

// Prepends the program's name before parsing, because ParseCaptureOptions takes the whole argument
// list with the name in front. The result is the command, and options and text are filled in
// place. The same options object is reused across calls, and the parse must start from its
// defaults each time: measureHz is 0 again after --measure=1250.5 set it.
CaptureCommand Parse(std::vector<std::string> args, CaptureOptions& options, std::string& text) {
    args.insert(args.begin(), "lamero-capture");
    return ParseCaptureOptions(args, options, text);
}

TEST(CaptureOptionsTest, DefaultsAreTheWindowsStartingSelections) {
    CaptureOptions o;
    std::string text;
    // An empty list is a run with every default, not a usage error.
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
    // One parse sets every field at once. When the parse fails, "<< text" prints the parser's
    // message.
    ASSERT_EQ(Parse({"--simulate=fpga", "--port", "0x3BC", "--source=noise", "--rate", "50k",
                     "--frames", "200", "--format", "npy", "-o", "out.npy"},
                    o, text),
              CaptureCommand::Run)
        << text;
    EXPECT_TRUE(o.simulate);
    EXPECT_EQ(o.model, "fpga");
    EXPECT_EQ(o.base, 0x3BC);
    // The source and the rate are stored as indices into their lists, not as the names given:
    // "noise" becomes 6 and "50k" becomes 5.
    EXPECT_EQ(o.inputSource, 6);
    EXPECT_EQ(o.rateItem, 5);
    EXPECT_EQ(o.windowKind, 0);  // a test waveform goes with the rectangular window
    EXPECT_EQ(o.frames, 200);
    EXPECT_EQ(o.format, FrameFormat::Npy);
    EXPECT_EQ(o.output, "out.npy");
    EXPECT_FALSE(o.trace);
    // --trace defaults to off. Here it comes with -o, because without a frames file it is refused.
    ASSERT_EQ(Parse({"--trace", "-o", "out.csv"}, o, text), CaptureCommand::Run) << text;
    EXPECT_TRUE(o.trace);

    // A bare --simulate picks the "xcf" model, "gauss" becomes window kind 3, and the
    // "--format=raw" spelling works the same as "--format raw".
    ASSERT_EQ(
        Parse({"--simulate", "--window", "gauss", "--seconds", "2.5", "--format=raw"}, o, text),
        CaptureCommand::Run);
    EXPECT_EQ(o.model, "xcf");
    EXPECT_EQ(o.windowKind, 3);
    EXPECT_DOUBLE_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.format, FrameFormat::Raw);

    // A cable and a parport device together name two ways to the board and are refused.
    ASSERT_EQ(Parse({"--cable", "xvc://bench:2600", "--parport=/dev/parport1"}, o, text),
              CaptureCommand::Error);
    ASSERT_EQ(Parse({"--cable", "xvc://bench:2600"}, o, text), CaptureCommand::Run);
    EXPECT_EQ(o.xvcHost, "bench");
    EXPECT_EQ(o.xvcPort, 2600);
    // The same parser as the windows': an FTDI cable's name, and the device list.
    ASSERT_EQ(Parse({"--cable", "digilent_hs2?serial=210249A", "--flash", "f.bit"}, o, text),
              CaptureCommand::Run)
        << text;
    // An FTDI name is kept verbatim, query included, and does not count as XVC.
    EXPECT_EQ(o.ftdi, "digilent_hs2?serial=210249A");
    EXPECT_FALSE(o.UsesXvc());
    // --list-cables returns its own command even when other options come with it.
    EXPECT_EQ(Parse({"--source", "sine", "--list-cables"}, o, text), CaptureCommand::ListCables);
    ASSERT_EQ(Parse({"--parport", "/dev/parport1", "--port", "0x278"}, o, text),
              CaptureCommand::Run);
    EXPECT_EQ(o.parport, "/dev/parport1");
    EXPECT_EQ(o.base, 0x278);
    EXPECT_FALSE(o.measure);

    // A frequency after --measure= turns the figures on. No figures file is implied.
    ASSERT_EQ(Parse({"--measure=1250.5"}, o, text), CaptureCommand::Run);
    EXPECT_TRUE(o.measure);
    EXPECT_DOUBLE_EQ(o.measureHz, 1250.5);
    EXPECT_TRUE(o.measureOut.empty());
    // --measure-out alone turns on the figures, with no frequency given, so measureHz stays 0.
    ASSERT_EQ(Parse({"--measure-out", "f.jsonl"}, o, text), CaptureCommand::Run);
    EXPECT_TRUE(o.measure);  // the file implies the figures
    EXPECT_EQ(o.measureHz, 0);
    EXPECT_EQ(o.measureOut, "f.jsonl");
    // -1 stands for no unit chosen. --unit stores the LevelUnit value as an int and also implies
    // the figures.
    EXPECT_EQ(o.levelUnit, -1);
    ASSERT_EQ(Parse({"--unit", "dbm"}, o, text), CaptureCommand::Run);
    EXPECT_EQ(o.levelUnit, static_cast<int>(LevelUnit::Dbm));
    EXPECT_TRUE(o.measure);  // levels in a unit are figures too
}

// Every case must return Error, and the message must contain the case's text. "888" is refused
// though it equals 0x378 in decimal. "2147483648" is one past the largest 32-bit int.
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
        {{"--cable", "ftdi://0403:6010?tck=fast"}, "an FTDI cable is named ftdi, ft2232"},
        {{"--simulate", "--cable", "ft232h"}, "does not go with --cable"},
        {{"--source", "sine", "--window", "hanning"}, "always taken with --window rect"},
        {{"--measure=0"}, "--measure= takes a frequency"},
        {{"--measure=1k"}, "--measure= takes a frequency"},
        {{"--measure="}, "--measure= takes a frequency"},
        {{"--measure-out="}, "--measure-out needs a file name"},
        {{"--unit", "dBu"}, "--unit takes dbfs, dbv or dbm, not 'dBu'"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--configure", "a.bit", "--flash", "b.bit"}, "do not go together"},
        {{"--flash="}, "--flash needs a .bit file"},
        {{"--simulate", "--trace"}, "--trace writes on standard output: name the frames' file"},
    };
    for (const Case& c : cases) {
        // Tags a failure with the case's first argument.
        SCOPED_TRACE(c.args.front());
        CaptureOptions o;
        std::string text;
        EXPECT_EQ(Parse(c.args, o, text), CaptureCommand::Error);
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
}

// Windows names a printer-port card at any base; Linux names it by its ppdev device.
TEST(CaptureOptionsTest, PortBaseWhereTheSystemNamesACardByItsBase) {
    CaptureOptions o;
    std::string text;
    // Where TakesPortBase is false, the option does not exist at all.
    if (!TakesPortBase) {
        EXPECT_EQ(Parse({"--port-base", "0xD010"}, o, text), CaptureCommand::Error);
        EXPECT_NE(text.find("unknown option '--port-base'"), std::string::npos) << text;
        return;
    }
    ASSERT_EQ(Parse({"--port-base", "0xD010", "--port", "0x278"}, o, text), CaptureCommand::Run)
        << text;
    EXPECT_EQ(o.portBase, 0xD010);
    // A card's base given with --port-base is the one opened, whatever --port says.
    EXPECT_EQ(o.BaseToOpen(), 0xD010) << "the card's base wins over --port";
    // 0x10000 is one past 0xFFFF and is refused.
    EXPECT_EQ(Parse({"--port-base=0x10000"}, o, text), CaptureCommand::Error);
    EXPECT_NE(text.find("--port-base takes the card's base"), std::string::npos) << text;
    EXPECT_EQ(Parse({"--simulate", "--port-base=0xD010"}, o, text), CaptureCommand::Error);
    EXPECT_NE(text.find("does not go with --simulate"), std::string::npos) << text;
}

// With a .bit file the run configures the board; frames only when something asks for them.
TEST(CaptureOptionsTest, ConfiguringTakesFramesOnlyWhenAskedFor) {
    // Each case names a .bit file. --flash sets flash, and frames are taken only when --frames,
    // --seconds or -o asks for them.
    const struct {
        std::vector<std::string> args;
        bool flash;
        bool takeFrames;
    } cases[] = {
        {{"--configure", "fft.bit"}, false, false},
        {{"--flash=fft.bit"}, true, false},
        {{"--configure", "fft.bit", "--frames", "3"}, false, true},
        {{"--flash", "fft.bit", "--seconds", "2"}, true, true},
        {{"--configure", "fft.bit", "-o", "f.csv"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.size());
        CaptureOptions o;
        std::string text;
        ASSERT_EQ(Parse(c.args, o, text), CaptureCommand::Run) << text;
        EXPECT_EQ(o.bitFile, "fft.bit");
        EXPECT_EQ(o.flash, c.flash);
        EXPECT_EQ(o.takeFrames, c.takeFrames);
    }
    CaptureOptions o;
    std::string text;
    // With no .bit file, a run always takes frames.
    ASSERT_EQ(Parse({}, o, text), CaptureCommand::Run);
    EXPECT_TRUE(o.takeFrames);
}

TEST(CaptureOptionsTest, HelpShowsTheExamplesAndTheModels) {
    CaptureOptions o;
    std::string text;
    // --help ends the parse with Exit even after valid options, and text holds the help.
    ASSERT_EQ(Parse({"--frames", "3", "--help"}, o, text), CaptureCommand::Exit);
    EXPECT_NE(text.find("lamero-capture --simulate --source sine --frames 4 -o sine.csv"),
              std::string::npos);
    EXPECT_NE(text.find("np.load('adc.npy')"), std::string::npos);
    EXPECT_NE(text.find("unplug"), std::string::npos);
    ASSERT_EQ(Parse({"--version"}, o, text), CaptureCommand::Exit);
    // rfind at position 0 is a prefix test: the version text begins with the program's name.
    EXPECT_EQ(text.rfind("lamero-capture ", 0), 0u);
}

#if !defined(_WIN32)
// The Python example after "python3 - <<'EOF'" in text, up to its EOF line, unindented.
std::string ExampleScript(const std::string& text) {
    // Scans for the heredoc line, then collects every following line up to a line that is "EOF"
    // after its leading spaces. Without such a line it returns empty, which fails the caller's
    // check for np.load.
    std::istringstream lines(text);
    std::string line, script;
    bool in = false;
    std::size_t indent = 0;
    while (std::getline(lines, line)) {
        if (!in) {
            if (line.find("python3 - <<'EOF'") != std::string::npos) {
                in = true;
                // The marker line's own indent is stripped from each script line, so deeper
                // indentation in the script is kept.
                indent = line.find_first_not_of(' ');
            }
            continue;
        }
        if (line.find_first_not_of(' ') != std::string::npos &&
            line.substr(line.find_first_not_of(' ')) == "EOF")
            return script;
        // min() turns a blank line shorter than the indent into an empty line instead of throwing
        // out_of_range.
        script += line.substr(std::min(indent, line.size())) + "\n";
    }
    return {};
}

TEST(CaptureOptionsTest, TheExampleSpectrumIsTheMeanPowerInDb) {
    // The example of the help and the README, run as written on two frames of different
    // power, with a stand-in for matplotlib that keeps what is plotted. The mean of the
    // powers in dB is not the mean of the dB values: bin k is (k + 1) x 100 in frame 0
    // and (k + 1) x 10 in frame 1.
    const auto dir = std::filesystem::temp_directory_path() / "lamero-capture-example";
    // A directory left by an earlier failed run is cleared first, because a failed ASSERT returns
    // before the removal at the end.
    std::filesystem::remove_all(dir);
    // The stub matplotlib package comes first on PYTHONPATH. Its plot() saves the plotted x and y
    // to plotted.txt in place of drawing.
    std::filesystem::create_directories(dir / "stub" / "matplotlib");
    std::ofstream(dir / "stub" / "matplotlib" / "__init__.py") << "def use(name): pass\n";
    std::ofstream(dir / "stub" / "matplotlib" / "pyplot.py")
        << "import numpy as np\n"
           "def plot(x, y): np.savetxt('plotted.txt', np.column_stack([x, y]))\n"
           "def xlabel(text): pass\n"
           "def ylabel(text): pass\n"
           "def savefig(path): pass\n";
    {
        std::ofstream npy(dir / "adc.npy", std::ios::binary);
        // The file holds two frames of 256 bins, 4 bytes each: re as little-endian 16 bits, then
        // im as zero. The largest value, 256 x 100 = 25600 (0x6400), fits an int16.
        const auto header = NpyHeader(2);
        npy.write(header.data(), header.size());
        for (int n = 0; n < 2; ++n) {
            for (int k = 0; k < 256; ++k) {
                const int re = (k + 1) * (n == 0 ? 100 : 10);
                const char bytes[4] = {static_cast<char>(re & 0xFF), static_cast<char>(re >> 8), 0,
                                       0};
                npy.write(bytes, 4);
            }
        }
    }
    CaptureOptions o;
    std::string help;
    ASSERT_EQ(Parse({"--help"}, o, help), CaptureCommand::Exit);
    // LAMERO_SOURCE_DIR is defined by the build, so the README is read from the source tree.
    std::ifstream readmeFile(std::filesystem::path(LAMERO_SOURCE_DIR) / "README.md");
    const std::string readme{std::istreambuf_iterator<char>(readmeFile), {}};
    for (const auto& [where, text] : {std::pair{"--help", help}, std::pair{"README", readme}}) {
        SCOPED_TRACE(where);
        const std::string script = ExampleScript(text);
        ASSERT_NE(script.find("np.load('adc.npy')"), std::string::npos) << script;
        std::ofstream(dir / "example.py") << script;
        std::filesystem::remove(dir / "plotted.txt");
        // The cd makes the script's relative adc.npy and plotted.txt resolve inside dir.
        const std::string command = "cd '" + dir.string() + "' && PYTHONPATH='" +
                                    (dir / "stub").string() + "' " + LAMERO_PYTHON + " example.py";
        // system() returns 0 only if the script exits cleanly.
        ASSERT_EQ(std::system(command.c_str()), 0) << script;
        std::ifstream plotted(dir / "plotted.txt");
        for (int k = 0; k < 256; ++k) {
            double hz = 0, db = 0;
            ASSERT_TRUE(plotted >> hz >> db) << k;
            // Bin k is at k x 50000 / 512 Hz: bin 1 is 97.65625 Hz.
            EXPECT_DOUBLE_EQ(hz, k * 50000.0 / 512);
            const double a = (k + 1) * 100.0, b = (k + 1) * 10.0;
            // For bin 0, (10000 + 100) / 2 / 2^30 gives about -53.28 dB. The mean of the two dB
            // values, -50.31 and -70.31, would be -60.31 dB.
            const double meanPower = (a * a + b * b) / 2 / (1 << 30);
            // The 1e-12 shifts bin 0 by about 1e-6 dB, far over the 1e-9 tolerance, so the script
            // must add the same offset.
            EXPECT_NEAR(db, 10 * std::log10(meanPower + 1e-12), 1e-9) << "bin " << k;
        }
    }
    std::filesystem::remove_all(dir);
}
#endif

}  // namespace
