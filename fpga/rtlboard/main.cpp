// lamero-rtlboard: the FFT design's Verilog, run by Verilator on a simulated board, served
// as an XVC 1.0 virtual cable, so that lamero --cable xvc://... or openFPGALoader talk to
// the design itself rather than to its C++ model.
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "fpga/rtlboard/rtl_board.h"
#include "sim/server/server_options.h"
#include "sim/server/socket_server.h"
#include "sim/server/xvc_protocol.h"

namespace {

// Design clocks per TCK cycle: enough polls of a running transform to see it through
// quickly, while every command still settles between its update and the next capture.
constexpr int ServerClocksPerTck = 16;

volatile std::sig_atomic_t StopRequested = 0;

void OnStopSignal(int) {
    StopRequested = 1;
}

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: lamero-rtlboard [--model xcf|fpga] [--xvc] [--vector-bytes N]\n"
                 "                       [--port N | --unix PATH]\n"
                 "\n"
                 "Serves the FFT design's Verilog, run by Verilator, to an XVC 1.0 client such\n"
                 "as lamero --cable or openFPGALoader.\n"
                 "  --model NAME      xcf: the flash and the FPGA (default); fpga: the FPGA alone\n"
                 "  --xvc             accepted for lamero-simboard's command line; XVC is the\n"
                 "                    only protocol\n"
                 "  --vector-bytes N  XVC vector size announced and enforced, TMS and TDI\n"
                 "                    together (default %u)\n"
                 "  --port N          TCP port on 127.0.0.1; 0 picks a free one (default %u)\n"
                 "  --unix PATH       listen on a Unix socket at PATH instead\n"
                 "The address is printed on standard output once the server listens.\n",
                 unsigned{simboard::DefaultXvcVectorBytes}, unsigned{simboard::DefaultXvcPort});
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "lamero-rtlboard: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string model = "xcf";
    std::uint16_t port = simboard::DefaultXvcPort;
    std::string unixPath;
    bool portGiven = false;
    std::uint32_t vectorBytes = simboard::DefaultXvcVectorBytes;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        if (arg == "--xvc") continue;
        if (i + 1 >= argc ||
            (arg != "--model" && arg != "--port" && arg != "--unix" && arg != "--vector-bytes")) {
            PrintUsage(stderr);
            return Fail("unknown option or missing value: " + std::string(arg));
        }
        const std::string_view value = argv[++i];
        if (arg == "--model") {
            model = value;
        } else if (arg == "--port") {
            if (!simboard::ParsePort(value, port)) return Fail("--port takes 0 to 65535");
            portGiven = true;
        } else if (arg == "--vector-bytes") {
            if (!simboard::ParseVectorBytes(value, vectorBytes)) {
                return Fail("--vector-bytes takes " + std::to_string(simboard::MinVectorBytes) +
                            " to " + std::to_string(simboard::MaxVectorBytes));
            }
        } else {
            unixPath = value;
        }
    }
    if (portGiven && !unixPath.empty()) return Fail("give either --port or --unix, not both");
    if (model != "xcf" && model != "fpga") {
        return Fail("unknown model '" + model + "' (xcf or fpga)");
    }

    std::string error;
    std::unique_ptr<simboard::ListeningSocket> listener =
        unixPath.empty() ? simboard::ListeningSocket::OpenTcp(port, error)
                         : simboard::ListeningSocket::OpenUnix(unixPath, error);
    if (!listener) return Fail("cannot listen: " + error);

    struct sigaction action {};
    action.sa_handler = OnStopSignal;  // no SA_RESTART: poll returns and sees the flag
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    std::printf("lamero-rtlboard: model %s, XVC 1.0, listening on %s\n", model.c_str(),
                listener->Address().c_str());
    std::fflush(stdout);

    rtlboard::RtlBoard board(model == "xcf", ServerClocksPerTck);
    simboard::XvcProtocol protocol(board, vectorBytes);
    return simboard::Serve(*listener, protocol, stderr, StopRequested) ? 0 : 1;
}
