// lamero.exe's command line, without a toolkit: --simulate[=MODEL], --cable, --trace,
// --help and --version. (The Qt program reads these, --parport and Qt's own options with
// Qt's parser, whose error texts differ in places.)
#pragma once

#include <string>
#include <vector>

#include "session/board_description.h"

struct WindowOptions {
    BoardDescription board;  // --simulate[=MODEL] or --cable; the port's base stays the group's
    bool trace = false;      // every port access (or XVC message) on standard output
};

enum class WindowCommand {
    Run,    // open the window with the options parsed
    Exit,   // help or version asked for: show the text, exit 0
    Error,  // a usage error: show the text, exit 2
};

// arguments[0] is the program name. The options are read in order: --help or --version
// answers at once, the first bad option is the error; the models are checked and the
// options' conflicts looked for once all are read. The last --simulate and --cable win.
WindowCommand ParseWindowOptions(const std::vector<std::string>& arguments, WindowOptions& options,
                                 std::string& text);
