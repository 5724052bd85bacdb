// SPDX-License-Identifier: MIT
// The context menu of the spectrum as data: its entries in order, with their texts,
// shortcuts, check marks and submenus. A front end builds its menu and the window's
// shortcuts from Menu() and reports a chosen entry (or pressed shortcut) to the core.
#pragma once

#include <span>

#include "texts/texts.h"

// Every entry that does something, in menu order.
enum class Command {
    PeakHold,
    ClearPeak,
    DecayOff,
    Decay10,
    Decay30,
    AverageOff,
    Average4,
    Average16,
    Average64,
    Exponential,
    Freeze,
    SingleShot,
    Level,
    SaveCsv,
    SavePng,
    Copy,
    Record,
    Waterfall,
    ConfigureBoard,  // the core's own: not a feature of the spectrum
    ChooseCable,     // the core's own too
    MeasurePanel,
    Marker1,
    Marker2,
    ZoomIn,
    ZoomOut,
    LevelZoomIn,
    LevelZoomOut,
    ZoomReset,
    FlatTopWindow,  // the core's window state: not a feature of the spectrum
    BlackmanHarrisWindow,
    UnitPlotDb,  // the level unit: the plot's own dB, dBFS, dBV (RMS), dBm into 50 ohms
    UnitDbfs,
    UnitDbv,
    UnitDbm,
    FullScale,  // the converter's full-scale voltage, typed in
    BandSpan,   // the band power's span, typed in
    MinHold,
    StoreReference,
    ClearReference,
    DifferenceTrace,
    LoadReference,
    SaveReference,
    LastCommand = SaveReference,
};
inline constexpr int CommandCount = static_cast<int>(Command::LastCommand) + 1;

// A shortcut: a key (an upper-case letter or a digit) with its modifiers; key 0 for none.
struct Shortcut {
    char key = 0;
    bool ctrl = false, shift = false, alt = false;
};

struct MenuItem {
    enum Kind {
        Entry,  // command: text, shortcut, check mark
        Separator,
        Submenu,  // text; the items up to the matching EndSubmenu belong to it
        EndSubmenu,
    } kind;
    Command command = Command::PeakHold;
    Text text = Text::ConnectBoard;
    Shortcut shortcut;
    bool checkable = false;
    // Entries with the same group above 0 are radio items: checking one unchecks the rest.
    int radioGroup = 0;
};

// The whole menu, submenus inline.
std::span<const MenuItem> Menu();
// The entry of a command.
const MenuItem& MenuEntry(Command command);
