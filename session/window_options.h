// SPDX-License-Identifier: MIT
// The windows' command line, the same for the Qt window and lamero.exe, without a toolkit:
// --simulate[=MODEL], --cable, --parport (Linux: a ppdev device), --port-base (Windows: a
// card's base), --trace, --help and --version. A toolkit's own options are taken out by
// its front end before.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "session/board_options.h"

struct WindowOptions {
    BoardDescription board;  // the port's base stays the group's to choose
    bool trace = false;      // every port access (or XVC message) on standard output
};

enum class WindowCommand {
    Run,    // open the window with the options parsed
    Exit,   // help or version asked for: show the text, exit 0
    Error,  // a usage error: show the text, exit 2
};

// arguments[0] is the program name. The options are read in order: --help or --version
// answers at once, the first bad option is the error, "--" ends the options; the models
// are checked and the options' conflicts looked for once all are read. The last
// --simulate, --cable, --parport and --port-base win. toolkitHelp: a paragraph on the toolkit's own
// options, which the help shows before the list of models.
WindowCommand ParseWindowOptions(const std::vector<std::string>& arguments, WindowOptions& options,
                                 std::string& text, std::string_view toolkitHelp = {});
