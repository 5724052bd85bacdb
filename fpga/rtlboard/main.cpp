// SPDX-License-Identifier: MIT
// lamero-rtlboard: the FFT design's Verilog, run by Verilator on a simulated board, served
// as an XVC 1.0 virtual cable, so that lamero --cable xvc://... or openFPGALoader talk to
// the design itself rather than to its C++ model.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "fpga/rtlboard/rtl_board.h"
#include "sim/server/server_options.h"
#include "sim/server/socket_server.h"
#include "sim/server/xvc_protocol.h"

namespace {

// Design clocks per TCK cycle: enough polls of a running transform to see it through
// quickly, while every command still settles between its update and the next capture.
constexpr int ServerClocksPerTck = 16;

volatile std::sig_atomic_t StopRequested = 0;

void PrintUsage(std::FILE* out) {
    std::fprintf(
        out,
        "usage: lamero-rtlboard [--model xcf|fpga|blank|nobulk] [--blank] [--xvc]\n"
        "                       [--vector-bytes N]\n"
        "                       [--port N | --unix PATH] [--idle-timeout S]\n"
        "\n"
        "Serves the FFT design's Verilog, run by Verilator, to an XVC 1.0 client such\n"
        "as lamero --cable or openFPGALoader.\n"
        "  --model NAME      xcf: the flash and the FPGA (default); fpga: the FPGA alone;\n"
        "                    blank: the flash and a blank FPGA; nobulk: as xcf, the\n"
        "                    design without its USER2 register\n"
        "  --blank           the FPGA starts blank; a valid bitstream loaded over JTAG\n"
        "                    or from the flash brings the design up\n"
        "  --xvc             accepted for lamero-simboard's command line; XVC is the\n"
        "                    only protocol\n"
        "  --vector-bytes N  XVC vector size announced and enforced, TMS and TDI\n"
        "                    together (default %u)\n"
        "  --port N          TCP port on 127.0.0.1; 0 picks a free one (default %u)\n"
        "%s",
        unsigned{simboard::DefaultXvcVectorBytes}, unsigned{simboard::DefaultXvcPort},
        simboard::SharedUsage);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "lamero-rtlboard: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    simboard::ServerOptions options;
    options.model = "xcf";
    // --blank is this server's own; the rest is the shared command line.
    bool blank = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::string(argv[i]) == "--blank") {
            blank = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
    options.vectorBytes = simboard::DefaultXvcVectorBytes;
    options.port = simboard::DefaultXvcPort;
    if (const int exit =
            simboard::ReadServerOptions(argc, argv, options, "lamero-rtlboard", PrintUsage);
        exit >= 0) {
        return exit;
    }
    if (!options.flashPath.empty()) return Fail("--flash is lamero-simboard's option");
    if (options.model == "blank") {
        options.model = "xcf";
        blank = true;
    }
    if (options.model != "xcf" && options.model != "fpga" && options.model != "nobulk") {
        return Fail("unknown model '" + options.model + "' (xcf, fpga, blank or nobulk)");
    }

    std::string error;
    std::unique_ptr<simboard::ListeningSocket> listener =
        simboard::Listen(options, StopRequested, error);
    if (!listener) return Fail("cannot listen: " + error);

    std::printf("lamero-rtlboard: model %s%s, XVC 1.0, listening on %s\n", options.model.c_str(),
                blank ? " (blank FPGA)" : "", listener->Address().c_str());
    std::fflush(stdout);

    rtlboard::RtlBoard board(options.model != "fpga", ServerClocksPerTck, blank,
                             options.model != "nobulk");
    simboard::XvcProtocol protocol(board, options.vectorBytes);
    return simboard::Serve(*listener, protocol, stderr, "lamero-rtlboard", StopRequested,
                           simboard::Limits(options))
               ? 0
               : 1;
}
