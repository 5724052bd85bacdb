// SPDX-License-Identifier: MIT
#include "capture/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "session/board_options.h"

namespace {

// The name that starts the help, the version line and every usage error.
constexpr std::string_view Program = "lamero-capture";

// A name's position is the number stored in the options. For example, --source sine gives
// inputSource 1 and --rate 10k gives rateItem 3, so reordering these lists changes what the stored
// numbers mean.
constexpr const char* SourceNames[] = {"ad", "sine", "pwm", "triangle", "am", "fm", "noise"};
constexpr const char* RateNames[] = {"1k", "2k", "5k", "10k", "20k", "50k", "100k"};
// In WindowKind's order: the window group's four, then the two for measuring.
constexpr const char* WindowNames[] = {"rect", "hanning", "hamming", "gauss", "flattop", "bh4"};
// The index is cast straight to FrameFormat, so this order must match that enum: csv 0, npy 1, raw
// 2.
constexpr const char* FormatNames[] = {"csv", "npy", "raw"};

// Matches names exactly and case-sensitively, and returns -1 when none matches; every caller turns
// -1 into a usage error. N comes from the array's type, so no separate count has to be kept.
template <std::size_t N>
int IndexOf(const char* const (&names)[N], std::string_view value) {
    for (std::size_t i = 0; i < N; ++i) {
        if (value == names[i]) return static_cast<int>(i);
    }
    return -1;
}

template <std::size_t N>
std::string Choices(const char* const (&names)[N]) {
    std::string text;
    for (const char* name : names) text += (text.empty() ? "" : "|") + std::string(name);
    return text;
}

// The text is built at run time because the default model, the model list and the --port-base
// lines come from DefaultModel, ModelList and TakesPortBase.
std::string HelpText() {
    return std::string("Usage: ") + std::string(Program) +
           " [options]\n"
           "Takes frames from the FFT board without a window and writes them to a file.\n"
           "\n"
           "Board:\n"
           "  --simulate[=MODEL]      the simulated board on port 0x378 (" +
           DefaultModel() +
           " when MODEL is left out)\n"
           "  --cable xvc://HOST[:PORT]  the board behind an XVC 1.0 network cable\n"
           "  --cable CABLE           the board behind an FTDI USB cable: ftdi (the first\n"
           "                          one found), ft2232, ft232h, ft4232, digilent_hs1,\n"
           "                          digilent_hs2, digilent_hs3, or ftdi://VID:PID; each may\n"
           "                          add ?serial=S&interface=A&tck=HZ\n"
           "  --list-cables           list the attached FTDI devices and exit\n"
           "  --parport DEVICE        Linux: claim this printer port (/dev/parportN)\n"
           "  --port 0x378|0x278|0x3BC  the printer port's base (0x378)\n" +
           (TakesPortBase
                ? "  --port-base 0xHHHH      the base of a printer-port card at any address\n"
                  "                          (a PCI or PCIe card, e.g. 0xD010)\n"
                : "") +
           "Configuration (before the frames; frames only with --frames, --seconds or -o):\n"
           "  --configure FILE.bit    load the FPGA with FILE.bit through JTAG (lost at\n"
           "                          power-off)\n"
           "  --flash FILE.bit        erase, write and verify the XCF flash with FILE.bit,\n"
           "                          then load the FPGA from it (kept at power-off)\n"
           "Signal:\n"
           "  --source " +
           Choices(SourceNames) +
           "\n"
           "                          the A/D converter (ad, the default) or a test waveform\n"
           "  --rate " +
           Choices(RateNames) +
           "\n"
           "                          the A/D converter's sampling rate (10k)\n"
           "  --window " +
           Choices(WindowNames) +
           "\n"
           "                          the window for the A/D converter (hanning); flattop\n"
           "                          and bh4 (4-term Blackman-Harris) are for measuring; a\n"
           "                          test waveform is always taken with rect\n"
           "Amount:\n"
           "  --frames N              take N frames (1), in a row where the board streams\n"
           "  --seconds S             take frames for S seconds instead\n"
           "  --gapless               exit 1 when a streaming board dropped a frame\n"
           "Measurement:\n"
           "  --measure[=HZ]          SNR, THD, SINAD, SFDR and ENOB of every frame, on the\n"
           "                          strongest bin away from DC (or the bin nearest HZ); their\n"
           "                          mean and spread over the run on standard error at the end\n"
           "  --measure-out FILE      each frame's figures and peak table as one JSON object a\n"
           "                          line (implies --measure)\n"
           "  --band LOW:HIGH         the band power between LOW and HIGH Hz in the JSON lines\n"
           "                          (implies --measure)\n"
           "  --full-scale VOLTS      the converter's full scale as a peak voltage, for the\n"
           "                          noise density in V/sqrt(Hz) and --unit (1.0)\n"
           "  --unit dbfs|dbv|dbm     the JSON lines add the levels in this unit: dBFS, dBV\n"
           "                          (RMS) or dBm into 50 ohms (implies --measure)\n"
           "Output:\n"
           "  --format csv|npy|raw    csv: frame,bin,frequency_hz,re,im,db per bin;\n"
           "                          npy: int16 array (frames, 256, 2) of (re, im);\n"
           "                          raw: the 512 result words of each frame, int16 LE\n"
           "  -o FILE                 write FILE (written under a temporary name beside it,\n"
           "                          renamed when complete); standard output when left out\n"
           "                          (npy to a pipe needs --frames: the count goes first)\n"
           "  --trace                 print every port access (or XVC message) on standard\n"
           "                          output, and which path the blocks take; needs -o\n"
           "  -h, --help              show this help;  --version  show the version\n"
           "\n"
           "Ctrl-C, SIGTERM and SIGHUP end the run after the frame in progress; a board or\n"
           "cable failure ends it at once. Either way FILE holds the frames taken so far.\n"
           "Exit status: 0 every frame taken, 1 board, port, cable or file failure, 2 usage\n"
           "error, 128 + the signal when stopped (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP).\n"
           "\n"
           "Examples:\n"
           "  # four frames of the sine test waveform, from the simulated board, as CSV\n"
           "  lamero-capture --simulate --source sine --frames 4 -o sine.csv\n"
           "  # write the design into the flash of the board behind an XVC cable\n"
           "  lamero-capture --cable xvc://192.168.1.20 --flash fft_top.bit\n"
           "  # a sine frame through a Digilent JTAG-HS2 cable\n"
           "  lamero-capture --cable digilent_hs2 --source sine -o sine.csv\n"
           "  # 200 frames of the A/D converter at 50 kHz, Hanning window, for numpy\n"
           "  lamero-capture --rate 50k --window hanning --frames 200 --format npy -o adc.npy\n"
           "  # the mean power spectrum of that file, plotted into adc.png\n"
           "  python3 - <<'EOF'\n"
           "  import numpy as np, matplotlib\n"
           "  matplotlib.use('Agg')\n"
           "  import matplotlib.pyplot as plt\n"
           "  f = np.load('adc.npy').astype(float)   # (frames, 256, 2): re, im in Q15\n"
           "  power = (f[..., 0]**2 + f[..., 1]**2) / 2**30   # per frame and bin\n"
           "  db = 10 * np.log10(power.mean(axis=0) + 1e-12)  # the mean power, then dB\n"
           "  plt.plot(np.arange(256) * 50000 / 512, db)\n"
           "  plt.xlabel('Hz'); plt.ylabel('dB'); plt.savefig('adc.png')\n"
           "  EOF\n"
           "\n"
           "Board models for --simulate:\n" +
           ModelList();
}

// from_chars must use up the whole text, so "12x", " 12" and "+5" all fail, and a number out of
// range for T gives an error code and fails. Empty text is refused before the call.
template <typename T>
bool ParseNumber(std::string_view text, T& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Options are reset first, and arguments[0] is skipped as the program's name. Arguments are read
// left to right and the first problem wins, so "--frames x --help" reports --frames, while "--help
// --frames x" shows the help.
CaptureCommand ParseCaptureOptions(const std::vector<std::string>& arguments,
                                   CaptureOptions& options, std::string& text) {
    options = CaptureOptions{};
    const std::string tryHelp = "Try '" + std::string(Program) + " --help'.\n";
    // Fills text with the message plus the hint line and returns Error, so each check can end with
    // return usage(...).
    const auto usage = [&](const std::string& what) {
        text = std::string(Program) + ": " + what + "\n" + tryHelp;
        return CaptureCommand::Error;
    };
    bool frameCountGiven = false;
    bool windowGiven = false;

    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-h" || argument == "--help") {
            text = HelpText();
            return CaptureCommand::Exit;
        }
        if (argument == "--version") {
            text = std::string(Program) + " " + LAMERO_VERSION + "\n";
            return CaptureCommand::Exit;
        }
        if (argument == "--simulate" || argument.starts_with("--simulate=")) {
            options.simulate = true;
            // "--simulate" is 10 characters, so a longer argument carries "=" and the model starts
            // at index 11. "--simulate=" alone hands IsModel an empty name rather than taking the
            // default. A later --simulate replaces the model.
            options.model = argument.size() > 10 ? argument.substr(11) : DefaultModel();
            if (!IsModel(options.model)) {
                text = std::string(Program) + ": " + UnknownModelText(options.model);
                return CaptureCommand::Error;
            }
            continue;
        }

        // Returns at once: options after it are not read, and those before it are not checked
        // against each other.
        if (argument == "--list-cables") return CaptureCommand::ListCables;
        if (argument == "--trace") {
            options.trace = true;
            continue;
        }
        if (argument == "--gapless") {
            options.gapless = true;
            continue;
        }

        if (argument == "--measure" || argument.starts_with("--measure=")) {
            options.measure = true;
            // "--measure" is 9 characters, so a longer argument carries "=" and the frequency
            // starts at index 10. The check !(x > 0) also refuses NaN, and isfinite refuses
            // infinity; "--measure=1k" fails at the 'k'.
            if (argument.size() > 9) {
                const std::string hz = argument.substr(10);
                char* end = nullptr;
                options.measureHz = std::strtod(hz.c_str(), &end);
                if (hz.empty() || *end != '\0' || !(options.measureHz > 0) ||
                    !std::isfinite(options.measureHz))
                    return usage("--measure= takes a frequency in Hz above 0, not '" + hz + "'");
            }
            continue;
        }

        // Every other option takes a value, joined by '=' or as the next argument.
        std::string name = argument;
        std::string value;
        bool hasValue = false;
        // Only a "--" option is split, at its first '='. "-o=f" is therefore reported as an
        // unknown option, and "--gapless=1" names "--gapless", which is not in Valued.
        if (const std::size_t eq = argument.find('=');
            argument.starts_with("--") && eq != std::string::npos) {
            name = argument.substr(0, eq);
            value = argument.substr(eq + 1);
            hasValue = true;
        }
        static constexpr const char* Valued[] = {
            "--cable",  "--parport",     "--port",       "--port-base", "--source",    "--rate",
            "--window", "--frames",      "--seconds",    "--format",    "--configure", "--flash",
            "-o",       "--measure-out", "--full-scale", "--band",      "--unit"};
        // --port-base is refused like an unknown option where TakesPortBase is false. A lone "-"
        // or a word without a dash is called unexpected rather than unknown.
        if (IndexOf(Valued, name) < 0 || (name == "--port-base" && !TakesPortBase)) {
            if (!argument.starts_with("-") || argument == "-") {
                return usage("unexpected argument '" + argument + "'");
            }
            return usage("unknown option '" + argument + "'");
        }
        if (!hasValue) {
            if (i + 1 >= arguments.size()) return usage("missing value after '" + name + "'");
            // The next argument is taken as it stands, even when it starts with '-': "-o --frames"
            // sets the output to "--frames".
            value = arguments[++i];
        }

        std::string error;
        if (name == "--cable") {
            if (!ParseCableOption(value, options, error)) return usage(error);
        } else if (name == "--parport") {
            // The empty-value checks also catch the joined form, such as "--parport=".
            if (value.empty()) return usage(ParportNeedsDeviceText);
            options.parport = value;
        } else if (name == "--port") {
            if (!ParsePortOption(value, options, error)) return usage(error);
        } else if (name == "--port-base") {
            if (!ParsePortBaseOption(value, options, error)) return usage(error);
        } else if (name == "--source") {
            options.inputSource = IndexOf(SourceNames, value);
            if (options.inputSource < 0)
                return usage("--source takes " + Choices(SourceNames) + ", not '" + value + "'");
        } else if (name == "--rate") {
            options.rateItem = IndexOf(RateNames, value);
            if (options.rateItem < 0)
                return usage("--rate takes " + Choices(RateNames) + ", not '" + value + "'");
        } else if (name == "--window") {
            options.windowKind = IndexOf(WindowNames, value);
            if (options.windowKind < 0)
                return usage("--window takes " + Choices(WindowNames) + ", not '" + value + "'");
            windowGiven = true;
        } else if (name == "--frames") {
            // Frames are counted as the window counts them, in 32 bits.
            if (!ParseNumber(value, options.frames) || options.frames < 1 ||
                options.frames > INT32_MAX)
                return usage("--frames takes a whole number of at least 1, not '" + value + "'");
            // Recorded apart from the value so that the later checks can tell an explicit --frames
            // from the default. The bound keeps the count within 32 bits: 0 and 2147483648 are
            // both refused.
            frameCountGiven = true;
        } else if (name == "--seconds") {
            char* end = nullptr;
            options.seconds = std::strtod(value.c_str(), &end);
            // strtod leaves end on the first character it could not read, so a non-empty remainder
            // means trailing text. Requiring a value above 0 also lets later code treat seconds >
            // 0 as "--seconds was given".
            if (value.empty() || *end != '\0' || !(options.seconds > 0) ||
                !std::isfinite(options.seconds))
                return usage("--seconds takes a number above 0, not '" + value + "'");
        } else if (name == "--format") {
            const int format = IndexOf(FormatNames, value);
            if (format < 0)
                return usage("--format takes " + Choices(FormatNames) + ", not '" + value + "'");
            // The cast is valid only while FormatNames keeps FrameFormat's order.
            options.format = static_cast<FrameFormat>(format);
        } else if (name == "--configure" || name == "--flash") {
            if (value.empty()) return usage(name + " needs a .bit file");
            // A non-empty bitFile means --configure or --flash came earlier, so any second one of
            // either is refused. flash records which of the two was given.
            if (!options.bitFile.empty())
                return usage(
                    "--configure and --flash do not go together, nor twice (--flash "
                    "also loads the FPGA from the flash)");
            options.bitFile = value;
            options.flash = name == "--flash";
        } else if (name == "-o") {
            if (value.empty()) return usage("-o needs a file name");
            options.output = value;
        } else if (name == "--measure-out") {
            if (value.empty()) return usage("--measure-out needs a file name");
            options.measureOut = value;
            options.measure = true;
        } else if (name == "--full-scale") {
            char* end = nullptr;
            options.fullScaleVolts = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(options.fullScaleVolts > 0) ||
                !std::isfinite(options.fullScaleVolts))
                return usage("--full-scale takes a peak voltage above 0, not '" + value + "'");
        } else if (name == "--unit") {
            static constexpr const char* Units[] = {"dbfs", "dbv", "dbm"};
            options.levelUnit = IndexOf(Units, value);
            if (options.levelUnit < 0)
                return usage("--unit takes dbfs, dbv or dbm, not '" + value + "'");
            options.measure = true;
        } else if (name == "--band") {
            char* end = nullptr;
            options.bandLowHz = std::strtod(value.c_str(), &end);
            // For "100:2000", the first strtod stops at ':' and the second reads 2000 from just
            // after it. "100" has no colon and is refused, and "100:" leaves end equal to high and
            // is refused.
            const bool colon = *end == ':';
            const char* high = colon ? end + 1 : end;
            options.bandHighHz = std::strtod(high, &end);
            // LOW needs no finiteness test of its own: it is at least 0, and HIGH is finite and at
            // least LOW.
            if (!colon || end == high || *end != '\0' || !(options.bandLowHz >= 0) ||
                !(options.bandHighHz >= options.bandLowHz) || !std::isfinite(options.bandHighHz))
                return usage("--band takes LOW:HIGH in Hz, 0 <= LOW <= HIGH, not '" + value + "'");
            options.measure = true;
        }
    }

    // The trace has standard output to itself.
    if (options.trace && options.output.empty())
        return usage("--trace writes on standard output: name the frames' file with -o");
    // Parsing accepts only seconds above 0, so a value above 0 here means --seconds was given.
    if (frameCountGiven && options.seconds > 0)
        return usage("--frames and --seconds do not go together");
    // Frames are taken unless a .bit file was the only request. "--flash x.bit" alone only
    // configures the board, while adding -o, --frames or --seconds also takes frames.
    options.takeFrames = options.bitFile.empty() || frameCountGiven || options.seconds > 0 ||
                         !options.output.empty();
    // Runs after every option is read, so the board checks see the final set whatever the argument
    // order.
    if (const std::string conflict = BoardOptionsConflict(options); !conflict.empty())
        return usage(conflict);
    if (options.inputSource != 0) {
        // The test waveforms are computed for the rectangular window.
        if (windowGiven && options.windowKind != 0)
            return usage("a test waveform is always taken with --window rect");
        options.windowKind = 0;
    }
    return CaptureCommand::Run;
}
