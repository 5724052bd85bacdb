// SPDX-License-Identifier: MIT
// Qt's own options (-platform NAME, -style NAME, -reverse, ...), with one dash or two:
// QApplication takes them out of the command line itself, so the window's parser
// never sees them.
#pragma once

#include <string>
#include <vector>

// The command line without Qt's own options. An option that lacks its value stays.
std::vector<std::string> WithoutQtOptions(const std::vector<std::string>& arguments);

// The help's paragraph on them.
inline constexpr const char* QtOptionsHelp =
    "Qt's own options (-platform NAME, -style NAME, -geometry WxH+X+Y, -reverse and the\n"
    "others Qt documents for every application) go to Qt.";
