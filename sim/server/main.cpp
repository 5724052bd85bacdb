// SPDX-License-Identifier: MIT
// lamero-simboard: one simulated board behind OpenOCD's remote_bitbang protocol or the XVC
// 1.0 virtual-cable protocol, so that an outside JTAG tool (or lamero's own network cable)
// drives the same printer-port pins of the same board model that lamero drives with
// --simulate.
#include <csignal>
#include <cstdio>
#include <string>

#include "sim/server/bitbang_cable.h"
#include "sim/server/port_pins.h"
#include "sim/server/power_board.h"
#include "sim/server/server_options.h"
#include "sim/server/socket_server.h"
#include "sim/server/xvc_protocol.h"
#include "sim/sim.h"

namespace {

using simboard::DefaultXvcPort;

// The port simboard.cfg connects to unless told otherwise.
constexpr std::uint16_t DefaultPort = 3335;

// Given to Listen and Serve to watch.
volatile std::sig_atomic_t StopRequested = 0;
// Given to the PowerBoard.
volatile std::sig_atomic_t PowerCycleRequested = 0;

// A signal handler only sets a sig_atomic_t flag, which is about all it may do.
void RequestPowerCycle(int) {
    PowerCycleRequested = 1;
}

// Given to the option reader. The help text ends with every model that sim::Models() lists.
void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: lamero-simboard [--model NAME] [--flash FILE] [--xvc [--vector-bytes N]]\n"
                 "                       [--port N | --unix PATH] [--idle-timeout S]\n"
                 "\n"
                 "Serves one simulated board to a remote_bitbang client such as OpenOCD, or\n"
                 "with --xvc to an XVC 1.0 client such as lamero --cable or openFPGALoader.\n"
                 "  --model NAME      board model (default %s)\n"
                 "  --flash FILE      keep the flash's contents in FILE; the board powers up\n"
                 "                    from it when it exists\n"
                 "SIGUSR1 power-cycles the board: the FPGA loads from the flash or is blank.\n"
                 "  --xvc             speak XVC 1.0 instead of remote_bitbang\n"
                 "  --vector-bytes N  XVC vector size announced and enforced, TMS and TDI\n"
                 "                    together (default %u)\n"
                 "  --port N          TCP port on 127.0.0.1; 0 picks a free one (default %u,\n"
                 "                    %u with --xvc)\n"
                 "%s"
                 "\nModels:\n",
                 std::string(sim::DefaultModel).c_str(), unsigned{simboard::DefaultXvcVectorBytes},
                 unsigned{DefaultPort}, unsigned{DefaultXvcPort}, simboard::SharedUsage);
    for (const sim::ModelInfo& model : sim::Models()) {
        std::fprintf(out, "  %-14s %s\n", model.name.c_str(), model.description.c_str());
    }
}

// Setup errors exit with 2, which keeps them apart from the 1 that a failed Serve returns.
int Fail(const std::string& message) {
    std::fprintf(stderr, "lamero-simboard: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    simboard::ServerOptions options;
    options.model = std::string(sim::DefaultModel);
    options.vectorBytes = simboard::DefaultXvcVectorBytes;
    options.port = DefaultPort;
    // A non-negative result is an exit status to return at once; a negative one means go on
    // serving.
    if (const int exit =
            simboard::ReadServerOptions(argc, argv, options, "lamero-simboard", PrintUsage);
        exit >= 0) {
        return exit;
    }
    // The vector size exists only in the XVC protocol, so the option is refused without --xvc.
    if (options.vectorBytesGiven && !options.xvc) return Fail("--vector-bytes goes with --xvc");
    // An explicit --port, 0 included, is kept; only the default moves to the XVC port.
    if (options.xvc && !options.portGiven) options.port = DefaultXvcPort;
    const std::string& model = options.model;

    sim::RealClock clock;
    std::unique_ptr<sim::Board> made = sim::MakeBoard(model, clock);
    // Both protocols drive printer-port pins, so a model that makes another kind of Board is
    // refused with the same message as an unknown name.
    auto* portBoard = dynamic_cast<sim::PortBoard*>(made.get());
    if (!made || portBoard == nullptr) {
        return Fail("unknown model '" + model + "' (--help lists the models)");
    }
    // made keeps ownership of the PortBoard; board is destroyed first because it is declared
    // later.
    auto board = std::make_unique<simboard::PowerBoard>(*portBoard, PowerCycleRequested);
    if (!options.flashPath.empty()) {
        std::string flashError;
        // A bad flash file stops the server before it listens.
        if (!board->KeepFlashIn(options.flashPath, flashError)) return Fail(flashError);
    }
    // The handler is installed only once the board it power-cycles exists.
    std::signal(SIGUSR1, RequestPowerCycle);

    std::string error;
    std::unique_ptr<simboard::ListeningSocket> listener =
        simboard::Listen(options, StopRequested, error);
    if (!listener) return Fail("cannot listen: " + error);

    std::printf("lamero-simboard: model %s, %s, listening on %s\n", model.c_str(),
                options.xvc ? "XVC 1.0" : "remote_bitbang", listener->Address().c_str());
    // Flushed so that a program reading stdout through a pipe sees the address at once, which
    // matters with --port 0.
    std::fflush(stdout);

    if (options.xvc) {
        simboard::PortPins pins(*board, 0x378);
        simboard::XvcProtocol protocol(pins, options.vectorBytes);
        return simboard::Serve(*listener, protocol, stderr, "lamero-simboard", StopRequested,
                               simboard::Limits(options))
                   ? 0
                   : 1;
    }
    // A single cable serves every client, so the board and its pin levels carry over from one
    // session to the next.
    simboard::BitbangCable cable(*board, 0x378);
    simboard::BitbangProtocol protocol(cable);
    return simboard::Serve(*listener, protocol, stderr, "lamero-simboard", StopRequested,
                           simboard::Limits(options))
               ? 0
               : 1;
}
