// lamero-simboard: one simulated board behind OpenOCD's remote_bitbang protocol, so that
// an outside JTAG tool drives the same printer-port pins of the same board model that
// lamero drives with --simulate.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sim/server/bitbang_cable.h"
#include "sim/server/socket_server.h"
#include "sim/sim.h"

namespace {

// The port simboard.cfg connects to unless told otherwise.
constexpr std::uint16_t DefaultPort = 3335;

volatile std::sig_atomic_t StopRequested = 0;

void OnStopSignal(int) {
    StopRequested = 1;
}

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: lamero-simboard [--model NAME] [--port N | --unix PATH]\n"
                 "\n"
                 "Serves one simulated board to a remote_bitbang client such as OpenOCD.\n"
                 "  --model NAME  board model (default %s)\n"
                 "  --port N      TCP port on 127.0.0.1; 0 picks a free one (default %u)\n"
                 "  --unix PATH   listen on a Unix socket at PATH instead\n"
                 "The address is printed on standard output once the server listens.\n"
                 "\nModels:\n",
                 std::string(sim::DefaultModel).c_str(), unsigned{DefaultPort});
    for (const sim::ModelInfo& model : sim::Models()) {
        std::fprintf(out, "  %-14s %s\n", model.name.c_str(), model.description.c_str());
    }
}

bool ParsePort(std::string_view text, std::uint16_t& port) {
    if (text.empty() || text.size() > 5) return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "lamero-simboard: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string model(sim::DefaultModel);
    std::uint16_t port = DefaultPort;
    std::string unixPath;
    bool portGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        if (i + 1 >= argc || (arg != "--model" && arg != "--port" && arg != "--unix")) {
            PrintUsage(stderr);
            return Fail("unknown option or missing value: " + std::string(arg));
        }
        const std::string_view value = argv[++i];
        if (arg == "--model") {
            model = value;
        } else if (arg == "--port") {
            if (!ParsePort(value, port)) return Fail("--port takes 0 to 65535");
            portGiven = true;
        } else {
            unixPath = value;
        }
    }
    if (portGiven && !unixPath.empty()) return Fail("give either --port or --unix, not both");

    sim::RealClock clock;
    std::unique_ptr<sim::Board> board = sim::MakeBoard(model, clock);
    if (!board) return Fail("unknown model '" + model + "' (--help lists the models)");

    std::string error;
    std::unique_ptr<simboard::ListeningSocket> listener =
        unixPath.empty() ? simboard::ListeningSocket::OpenTcp(port, error)
                         : simboard::ListeningSocket::OpenUnix(unixPath, error);
    if (!listener) return Fail("cannot listen: " + error);

    struct sigaction action {};
    action.sa_handler = OnStopSignal;  // no SA_RESTART: poll returns and sees the flag
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    std::printf("lamero-simboard: model %s listening on %s\n", model.c_str(),
                listener->Address().c_str());
    std::fflush(stdout);

    simboard::BitbangCable cable(*board, 0x378);
    return simboard::Serve(*listener, cable, stderr, StopRequested) ? 0 : 1;
}
