// SPDX-License-Identifier: MIT
#include "session/window_options.h"

#include "jtag/xvc_cable.h"
#include "session/board_options.h"

namespace {

// Reads the windows' command line into WindowOptions in one pass over the arguments. --help and
// --version answer at once; --cable and --port-base values go to the board-option parsers, and
// --simulate models are collected. After the loop every model is checked, the last one is kept and
// BoardOptionsConflict judges the whole board description. Each failure returns Error with a
// two-line message pointing at --help. --parport and --port-base exist only where
// TakesParportDevice and TakesPortBase allow them, both in the help and in parsing.
std::string Usage() {
    std::string text =
        "Usage: lamero [options]\n"
        "Control program for the 512-point FFT in the FPGA board on the printer port.\n"
        "\n"
        "Options:\n"
        "  --simulate[=MODEL]         Attach the simulated board on port 0x378 instead of\n"
        "                             hardware; MODEL is one of those below, " +
        DefaultModel() +
        " when\n"
        "                             left out.\n"
        "  --cable xvc://HOST[:PORT]  Reach the board through the XVC 1.0 network cable\n"
        "                             served at HOST (port " +
        std::to_string(DefaultXvcPort) +
        " when left out) instead of\n"
        "                             the printer port, for example a USB JTAG cable served\n"
        "                             by 'openFPGALoader -c CABLE --xvc'.\n"
        "  --cable CABLE              Reach the board through an FTDI USB JTAG cable: ftdi\n"
        "                             (the first one found), ft2232, ft232h, ft4232,\n"
        "                             digilent_hs1, digilent_hs2, digilent_hs3 or\n"
        "                             ftdi://VID:PID, each optionally followed by\n"
        "                             ?serial=S&interface=A&tck=HZ. Overrides the cable\n"
        "                             chosen in the window's menu.\n";
    if (TakesParportDevice) {
        text +=
            "  --parport DEVICE           Use this printer port (/dev/parportN) at every Start,\n"
            "                             whatever base the port group shows: a card at any\n"
            "                             address.\n";
    }
    if (TakesPortBase) {
        text +=
            "  --port-base 0xHHHH         Use the printer port at this base at every Start in\n"
            "                             place of the port group's: a PCI or PCIe card at\n"
            "                             any address, e.g. 0xD010.\n";
    }
    text +=
        "  --trace                    Echo every port access, or every XVC message, on\n"
        "                             standard output.\n"
        "  -h, --help                 Show this help and exit.\n"
        "  --version                  Show the version and exit.\n";
    return text;
}

}  // namespace

WindowCommand ParseWindowOptions(const std::vector<std::string>& arguments, WindowOptions& options,
                                 std::string& text, std::string_view toolkitHelp) {
    // Starts from the defaults, so nothing from an earlier call survives.
    options = WindowOptions{};
    const auto usage = [&](const std::string& what) {
        text = "lamero: " + what + "\nTry 'lamero --help'.\n";
        return WindowCommand::Error;
    };
    std::vector<std::string> models;
    bool parportGiven = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // "--" is accepted only as the last argument: lamero -- x reports x as unexpected.
        if (arg == "--") {
            if (i + 1 < arguments.size())
                return usage("unexpected argument '" + arguments[i + 1] + "'");
            break;
        }
        // Help wins over anything still unread: --help --bogus exits 0 with the help.
        if (arg == "-h" || arg == "--help") {
            text = Usage() + "\n";
            if (!toolkitHelp.empty()) text += std::string(toolkitHelp) + "\n\n";
            text += "Board models for --simulate:\n" + ModelList();
            return WindowCommand::Exit;
        }
        if (arg == "--version") {
            text = std::string("lamero ") + LAMERO_VERSION + "\n";
            return WindowCommand::Exit;
        }
        // The options with a value take it joined by '=' or as the next argument.
        const auto value = [&](const std::string& name, std::string& to) {
            // For the exact name, takes the next argument and skips it, so --cable ft232h consumes
            // two arguments. Otherwise arg is name=..., and --cable= yields an empty value for the
            // option's own parser to judge.
            if (arg == name) {
                if (i + 1 == arguments.size()) return false;
                to = arguments[++i];
            } else {
                to = arg.substr(name.size() + 1);
            }
            return true;
        };
        // Matches the name alone or followed by '=', so --cables is not taken for --cable and ends
        // as an unknown option.
        const auto named = [&arg](const std::string& name) {
            return arg == name || arg.starts_with(name + "=");
        };
        if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--simulate") {
            models.push_back(DefaultModel());
        } else if (arg.starts_with("--simulate=")) {
            // Eleven is the length of "--simulate="; --simulate= gives an empty model, which the
            // model check below judges.
            models.push_back(arg.substr(11));
        } else if (named("--cable")) {
            std::string cable;
            if (!value("--cable", cable)) return usage("missing value after '--cable'.");
            std::string error;
            if (!ParseCableOption(cable, options.board, error)) return usage(error);
        } else if (TakesParportDevice && named("--parport")) {
            if (!value("--parport", options.board.parport))
                return usage("missing value after '--parport'.");
            parportGiven = true;
        } else if (TakesPortBase && named("--port-base")) {
            std::string base;
            if (!value("--port-base", base)) return usage("missing value after '--port-base'.");
            std::string error;
            if (!ParsePortBaseOption(base, options.board, error)) return usage(error);
        } else if (arg.starts_with("-")) {
            return usage("unknown option '" + arg + "'.");
        } else {
            return usage("unexpected argument '" + arg + "'");
        }
    }
    // Every --simulate model is checked, not only the last one, which is the one used.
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
    // --parport= with nothing after it passes value() but leaves the device empty.
    if (parportGiven && options.board.parport.empty()) return usage(ParportNeedsDeviceText);
    return WindowCommand::Run;
}
