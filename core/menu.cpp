// SPDX-License-Identifier: MIT
#include "core/menu.h"

#include <iterator>

namespace {

using enum MenuItem::Kind;

// Builds a command entry. A nonzero radioGroup ties checkable entries whose check marks exclude
// one another.
constexpr MenuItem Item(Command command, Text text, Shortcut key, bool checkable = false,
                        int radioGroup = 0) {
    return {Entry, command, text, key, checkable, radioGroup};
}
constexpr MenuItem Open(Text text) {
    // Submenus, separators and submenu ends carry no command: the command and text only fill the
    // fields, and every lookup skips them by checking kind == Entry.
    return {Submenu, Command::PeakHold, text, {}, false, 0};
}
constexpr MenuItem Line{Separator, Command::PeakHold, Text::ConnectBoard, {}, false, 0};
constexpr MenuItem Close{EndSubmenu, Command::PeakHold, Text::ConnectBoard, {}, false, 0};

// Radio group numbers for the check marks; 0 means no group.
constexpr int DecayGroup = 1;
constexpr int AverageGroup = 2;
constexpr int UnitGroup = 3;

// The menu in display order, with each Open matched by a Close. One key can serve several entries
// through its modifiers: S alone is single shot, Ctrl+S saves CSV and Ctrl+Shift+S saves PNG.
constexpr MenuItem Items[] = {
    Item(Command::PeakHold, Text::PeakHold, {.key = 'P'}, true),
    Item(Command::ClearPeak, Text::ClearPeak, {.key = 'P', .shift = true}),
    Open(Text::DecayMenu),
    Item(Command::DecayOff, Text::DecayOff, {.key = '0', .alt = true}, true, DecayGroup),
    Item(Command::Decay10, Text::Decay10, {.key = '1', .alt = true}, true, DecayGroup),
    Item(Command::Decay30, Text::Decay30, {.key = '3', .alt = true}, true, DecayGroup),
    Close,
    Open(Text::AverageMenu),
    Item(Command::AverageOff, Text::AverageOff, {.key = '0', .ctrl = true}, true, AverageGroup),
    Item(Command::Average4, Text::Average4, {.key = '1', .ctrl = true}, true, AverageGroup),
    Item(Command::Average16, Text::Average16, {.key = '2', .ctrl = true}, true, AverageGroup),
    Item(Command::Average64, Text::Average64, {.key = '3', .ctrl = true}, true, AverageGroup),
    Line,
    Item(Command::Exponential, Text::Exponential, {.key = 'E', .ctrl = true}, true),
    Close,
    Line,
    Item(Command::Freeze, Text::Freeze, {.key = 'F'}, true),
    Item(Command::SingleShot, Text::SingleShot, {.key = 'S'}, true),
    Item(Command::Level, Text::Level, {.key = 'L'}, true),
    Line,
    Item(Command::SaveCsv, Text::SaveCsv, {.key = 'S', .ctrl = true}),
    Item(Command::SavePng, Text::SavePng, {.key = 'S', .ctrl = true, .shift = true}),
    Item(Command::Copy, Text::Copy, {.key = 'C', .ctrl = true}),
    Item(Command::Record, Text::Record, {.key = 'R', .ctrl = true}, true),
    Line,
    Item(Command::Waterfall, Text::Waterfall, {.key = 'W'}),
    Line,
    Item(Command::ConfigureBoard, Text::ConfigureMenu, {.key = 'B', .ctrl = true}),
    Item(Command::ChooseCable, Text::CableMenu, {.key = 'K', .ctrl = true}),
    Line,
    Item(Command::MeasurePanel, Text::MeasurePanel, {.key = 'M'}, true),
    Item(Command::Marker1, Text::Marker1, {.key = '1'}, true),
    Item(Command::Marker2, Text::Marker2, {.key = '2'}, true),
    Open(Text::ZoomMenu),
    Item(Command::ZoomIn, Text::ZoomIn, {.key = 'Z'}),
    Item(Command::ZoomOut, Text::ZoomOut, {.key = 'Z', .shift = true}),
    Item(Command::LevelZoomIn, Text::LevelZoomIn, {.key = 'V'}),
    Item(Command::LevelZoomOut, Text::LevelZoomOut, {.key = 'V', .shift = true}),
    Item(Command::ZoomReset, Text::ZoomReset, {.key = 'H'}),
    Close,
    Line,
    Item(Command::FlatTopWindow, Text::FlatTopWindow, {.key = 'T'}, true),
    Item(Command::BlackmanHarrisWindow, Text::BlackmanHarrisWindow, {.key = 'B'}, true),
    Line,
    Open(Text::LevelUnitMenu),
    Item(Command::UnitPlotDb, Text::UnitPlotDb, {.key = 'D', .alt = true}, true, UnitGroup),
    Item(Command::UnitDbfs, Text::UnitDbfs, {.key = 'F', .alt = true}, true, UnitGroup),
    Item(Command::UnitDbv, Text::UnitDbv, {.key = 'V', .alt = true}, true, UnitGroup),
    Item(Command::UnitDbm, Text::UnitDbm, {.key = 'M', .alt = true}, true, UnitGroup),
    Line,
    Item(Command::FullScale, Text::FullScaleMenu, {.key = 'F', .ctrl = true}),
    Close,
    Item(Command::BandSpan, Text::BandSpanMenu, {.key = 'G'}),
    Item(Command::MinHold, Text::MinHold, {.key = 'N'}, true),
    Open(Text::ReferenceMenu),
    Item(Command::StoreReference, Text::StoreReference, {.key = 'R'}),
    Item(Command::ClearReference, Text::ClearReference, {.key = 'R', .shift = true}),
    Item(Command::DifferenceTrace, Text::DifferenceTrace, {.key = 'D'}, true),
    Line,
    Item(Command::LoadReference, Text::LoadReference, {.key = 'O', .ctrl = true}),
    Item(Command::SaveReference, Text::SaveReference, {.key = 'R', .ctrl = true, .shift = true}),
    Close,
};

// Evaluated at compile time: each command must have exactly one entry, so a Command with no entry,
// or with two, stops the build.
constexpr bool EveryCommandOnce() {
    int seen[CommandCount] = {};
    for (const MenuItem& item : Items) {
        if (item.kind == Entry) ++seen[static_cast<int>(item.command)];
    }
    for (const int n : seen) {
        if (n != 1) return false;
    }
    return true;
}
static_assert(EveryCommandOnce(), "each command is one entry of the menu");

}  // namespace

// The whole table in order, for building the menu.
std::span<const MenuItem> Menu() {
    return Items;
}

// A linear search over the entries only. The static_assert gives every command below CommandCount
// a match, so Items[0] is returned only for a value with no entry.
const MenuItem& MenuEntry(Command command) {
    for (const MenuItem& item : Items) {
        if (item.kind == Entry && item.command == command) return item;
    }
    return Items[0];
}
