// SPDX-License-Identifier: MIT
// lamero-make-bit: writes a test .bit file for the XC3S200 (see bit_file.h).
#include <cstdio>
#include <cstring>
#include <string>

#include "testbit/bit_file.h"

namespace {

// Prints the help to the given stream and returns the exit status: 0 when help was asked for on
// stdout, 2 for a usage error on stderr.
int Usage(std::FILE* out = stderr) {
    std::fprintf(out,
                 "usage: lamero-make-bit [--design NAME] [--startup jtag|cclk]\n"
                 "                       [--flaw none|bad-crc|wrong-device|cut] [--raw] OUT\n"
                 "Writes a test bitstream for the XC3S200 (no real design in its frames).\n"
                 "  --design NAME  the design name in the header and the frames' mark\n"
                 "                 (default fft_top, which the simulated board runs)\n"
                 "  --startup      start-up clock: jtag for loading over JTAG (default),\n"
                 "                 cclk for a bitstream the FPGA loads from the flash\n"
                 "  --flaw         a broken file: a bad CRC, a wrong device, a cut file\n"
                 "  --raw          the configuration data alone, without the .bit header\n"
                 "  -h, --help     show this help;  --version  show the version\n");
    return out == stderr ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    testbit::BitOptions options;
    bool raw = false;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last fails this test, falls through to the dash
        // check below and so ends in Usage.
        const bool hasValue = i + 1 < argc;
        // Help wins at once, whatever else is on the line or still unread.
        if (arg == "--help" || arg == "-h") return Usage(stdout);
        if (arg == "--version") {
            std::printf("lamero-make-bit %s\n", LAMERO_VERSION);
            return 0;
        }
        // A repeated option overwrites its earlier value; the last one on the line counts.
        if (arg == "--design" && hasValue) {
            options.design = argv[++i];
        } else if (arg == "--startup" && hasValue) {
            const std::string v = argv[++i];
            if (v == "jtag") {
                options.startup = testbit::StartupClock::Jtag;
            } else if (v == "cclk") {
                options.startup = testbit::StartupClock::Cclk;
            } else {
                return Usage();
            }
        } else if (arg == "--flaw" && hasValue) {
            const std::string v = argv[++i];
            if (v == "none") {
                options.flaw = testbit::Flaw::None;
            } else if (v == "bad-crc") {
                options.flaw = testbit::Flaw::BadCrc;
            } else if (v == "wrong-device") {
                options.flaw = testbit::Flaw::WrongDevice;
            } else if (v == "cut") {
                options.flaw = testbit::Flaw::Cut;
            } else {
                return Usage();
            }
        } else if (arg == "--raw") {
            raw = true;
        } else if (arg.starts_with("-") || out != nullptr) {
            return Usage();
        } else {
            out = argv[i];
        }
    }
    // Without an output path nothing is written and the exit status is 2.
    if (out == nullptr) return Usage();
    // --raw drops the .bit header; a cut flaw halves the configuration data either way, while the
    // header's 'e' field still announces the whole length.
    const auto bytes = raw ? testbit::MakeBitstream(options) : testbit::MakeBitFile(options);
    std::FILE* f = std::fopen(out, "wb");
    // A failed open, a short write or a failed close (where buffered bytes reach the file) all
    // count as a failure to write, with exit status 1.
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
        std::fclose(f) != 0) {
        std::fprintf(stderr, "lamero-make-bit: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
