// SPDX-License-Identifier: MIT
// lamero.exe's entry: the command line, the board it names, the window and its message
// loop, and the error box for an exception that escapes start-up.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "session/attach.h"
#include "session/window_options.h"
#include "texts/texts.h"
#include "win32/cable_dialog.h"
#include "win32/form.h"
#include "win32/registry_store.h"
#include "win32/toolkit.h"
#include "win32/wide.h"

namespace {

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
    WindowOptions options;
    std::string text;
    switch (ParseWindowOptions(args, options, text)) {
        case WindowCommand::Exit:
            if (!WriteStd(STD_OUTPUT_HANDLE, text)) ShowMessage(nullptr, text);
            return 0;
        case WindowCommand::Error:
            WriteStd(STD_ERROR_HANDLE, text);
            ShowMessageBox(nullptr, text, Japanese(Text::ApplicationTitle));
            return 2;
        case WindowCommand::Run:
            break;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!MainWindow::RegisterClasses(instance)) throw std::runtime_error("RegisterClassExW failed");
    const ProgramBoard board(options.board, options.trace);
    RegistrySettingsStore settings(L"Software\\lamero");
    Win32Form form(instance);
    form.Core().Features.UseSettings(settings);
    form.Core().UseBoard(options.board, options.trace, &settings);
    form.Show(SW_SHOWNORMAL);
    RunMessageLoop();
    return 0;
}

// A failed start-up (the window could not be made, or anything else thrown) is told on
// standard error when there is one and in the error box, and ends with exit code 1.
int StartUpFailed(const std::string& message) {
    WriteStd(STD_ERROR_HANDLE, "lamero: " + ExceptionBoxText(message) + "\n");
    ShowExceptionBox(nullptr, message);
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(Narrow(argv[i]));
    try {
        return Run(args);
    } catch (const std::exception& e) {
        return StartUpFailed(e.what());
    } catch (...) {
        return StartUpFailed("");
    }
}
