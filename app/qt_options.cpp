// SPDX-License-Identifier: MIT
#include "app/qt_options.h"

#include <algorithm>
#include <string_view>

namespace {

// The options Qt documents for every application.
constexpr std::string_view QtOptionsWithValue[] = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet"};
constexpr std::string_view QtFlags[] = {"reverse", "widgetcount"};
// Options Qt takes as one "-name=value" argument; style and stylesheet are also in the list above,
// so "-style=fusion" and "-style fusion" both go.
constexpr std::string_view QtOptionsWithJoinedValue[] = {"style", "stylesheet", "qmljsdebugger",
                                                         "dialogs", "fontengine"};

template <std::size_t N>
bool Among(const std::string_view (&names)[N], std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace

std::vector<std::string> WithoutQtOptions(const std::vector<std::string>& arguments) {
    std::vector<std::string> ours;
    // Argument 0 is always kept, since the Qt checks below run only when i > 0.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        std::string_view name = arg;
        // "-platform" and "--platform" both reduce to "platform"; an argument without a dash gets
        // an empty name and is kept.
        if (name.starts_with("--"))
            name.remove_prefix(2);
        else if (name.starts_with("-"))
            name.remove_prefix(1);
        else
            name = {};
        if (i > 0 && !name.empty()) {
            // The option takes its value along, e.g. {"app", "-platform", "xcb", "file"} gives
            // {"app", "file"}; as the last argument it has no value and stays.
            if (Among(QtOptionsWithValue, name) && i + 1 < arguments.size()) {
                ++i;
                continue;
            }
            if (Among(QtFlags, name)) continue;
            const std::size_t equals = name.find('=');
            // "--style=fusion" has its "=" at 5 and the prefix "style", so it is dropped.
            if (equals != std::string_view::npos && equals > 0 &&
                Among(QtOptionsWithJoinedValue, name.substr(0, equals)))
                continue;
        }
        ours.push_back(arg);
    }
    return ours;
}
