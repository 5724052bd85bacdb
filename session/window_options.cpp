#include "session/window_options.h"

#include "session/board_options.h"
#include "sim/sim.h"

namespace {

const char* const Usage =
    "Usage: lamero [options]\n"
    "Control program for the 512-point FFT in the FPGA board on the printer port.\n"
    "\n"
    "Options:\n"
    "  --simulate[=MODEL]         Attach the simulated board on port 0x378 instead of\n"
    "                             hardware; MODEL is one of those below.\n"
    "  --cable xvc://HOST[:PORT]  Reach the board through the XVC 1.0 network cable\n"
    "                             served at HOST instead of the printer port.\n"
    "  --trace                    Echo every port access, or every XVC message, on\n"
    "                             standard output.\n"
    "  -h, --help                 Show this help and exit.\n"
    "  --version                  Show the version and exit.\n"
    "\n"
    "Board models for --simulate:\n";

}  // namespace

WindowCommand ParseWindowOptions(const std::vector<std::string>& arguments, WindowOptions& options,
                                 std::string& text) {
    const auto usage = [&](const std::string& what) {
        text = "lamero: " + what + "\nTry 'lamero --help'.\n";
        return WindowCommand::Error;
    };
    std::vector<std::string> models;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg == "-h" || arg == "--help") {
            text = Usage + ModelList();
            return WindowCommand::Exit;
        }
        if (arg == "--version") {
            text = std::string("lamero ") + LAMERO_VERSION + "\n";
            return WindowCommand::Exit;
        }
        if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--simulate") {
            models.push_back(std::string(sim::DefaultModel));
        } else if (arg.starts_with("--simulate=")) {
            models.push_back(arg.substr(11));
        } else if (arg == "--cable" || arg.starts_with("--cable=")) {
            std::string value;
            if (arg == "--cable") {
                if (i + 1 == arguments.size()) return usage("missing value after '--cable'.");
                value = arguments[++i];
            } else {
                value = arg.substr(8);
            }
            std::string error;
            if (!ParseCableOption(value, options.board, error)) return usage(error);
        } else if (arg.starts_with("-")) {
            return usage("unknown option '" + arg + "'.");
        } else {
            return usage("unexpected argument '" + arg + "'");
        }
    }
    for (const std::string& model : models) {
        if (!IsModel(model)) {
            text = "lamero: " + UnknownModelText(model);
            return WindowCommand::Error;
        }
    }
    options.board.simulate = !models.empty();
    if (options.board.simulate) options.board.model = models.back();
    if (const std::string conflict = BoardOptionsConflict(options.board); !conflict.empty())
        return usage(conflict);
    return WindowCommand::Run;
}
