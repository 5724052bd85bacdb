// lamero.exe's entry: the command line, the board it names, the window and its message
// loop, and the error box for an exception that escapes start-up.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "port/port.h"
#include "session/attach.h"
#include "session/board_options.h"
#include "sim/sim.h"
#include "texts/texts.h"
#include "win32/form.h"
#include "win32/toolkit.h"
#include "win32/wide.h"

namespace {

struct Options {
    BoardDescription board;
    bool trace = false;
};

enum class Parsed { Run, Exit, Error };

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

Parsed Parse(const std::vector<std::string>& args, Options& options, std::string& text) {
    const auto usage = [&](const std::string& what) {
        text = "lamero: " + what + "\nTry 'lamero --help'.\n";
        return Parsed::Error;
    };
    std::vector<std::string> models;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            text = Usage + ModelList();
            return Parsed::Exit;
        }
        if (arg == "--version") {
            text = std::string("lamero ") + LAMERO_VERSION + "\n";
            return Parsed::Exit;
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
                if (i + 1 == args.size()) return usage("missing value after '--cable'.");
                value = args[++i];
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
            return Parsed::Error;
        }
    }
    options.board.simulate = !models.empty();
    if (options.board.simulate) options.board.model = models.back();
    if (const std::string conflict = BoardOptionsConflict(options.board); !conflict.empty())
        return usage(conflict);
    return Parsed::Run;
}

// Writes text to a standard stream when the program has one (started from a console or
// with its output sent somewhere); true when it went there.
bool WriteStd(DWORD which, const std::string& text) {
    HANDLE stream = GetStdHandle(which);
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    return WriteFile(stream, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

int Run(const std::vector<std::string>& args) {
    Options options;
    std::string text;
    switch (Parse(args, options, text)) {
        case Parsed::Exit:
            if (!WriteStd(STD_OUTPUT_HANDLE, text)) ShowMessage(nullptr, text);
            return 0;
        case Parsed::Error:
            WriteStd(STD_ERROR_HANDLE, text);
            ShowMessageBox(nullptr, text, Japanese(Text::ApplicationTitle));
            return 2;
        case Parsed::Run:
            break;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!MainWindow::RegisterClasses(instance)) throw std::runtime_error("RegisterClassExW failed");
    // The simulated board is powered for the whole process, as a real one would be.
    sim::RealClock clock;
    const BoardAttachment attachment(options.board, clock);
    if (options.trace) SetPortTrace(true);
    Win32Form form(instance);
    if (options.board.UsesXvc())
        form.Core().UseXvcCable(options.board.xvcHost, options.board.xvcPort, options.trace);
    form.Show(SW_SHOWNORMAL);
    RunMessageLoop();
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(Narrow(argv[i]));
    try {
        return Run(args);
    } catch (const std::exception& e) {
        ShowExceptionBox(nullptr, e.what());
    } catch (...) {
        ShowExceptionBox(nullptr, "");
    }
    return 0;
}
