// SPDX-License-Identifier: MIT
// The main window's layout, in client pixels at 96 dots per inch: every control with its
// place, listed in tab order (texts and items come from the texts table and the core) (Win32 walks
// the tab order in the order the controls are made). The UI test compares the running window with
// this table.
#pragma once

#include <array>
#include <span>
#include <string>

#include "core/window.h"
#include "texts/texts.h"

enum class ControlKind { Button, RadioGroup, StaticText, Image, StatusBar };

struct ControlLayout {
    int id;  // the child window's identifier
    const char* name;
    ControlKind kind;
    int left, top, width, height;
    bool hasCaption;
    Text caption;
    Group group;  // radio groups: which; their items in one column, in the core's order
};

// A radio group's number of items.
int ItemCount(const ControlLayout& group);
// A control's caption, UTF-8 ("" for none).
std::string CaptionOf(const ControlLayout& control);

// Control identifiers; a radio group's items follow it (id + 1 + item).
enum ControlId {
    IdButton1 = 100,
    IdRadioGroup1 = 200,
    IdStaticText1 = 300,
    IdButton2 = 400,
    IdRadioGroup2 = 500,
    IdRadioGroup3 = 600,
    IdRadioGroup4 = 700,
    IdImage1 = 800,
    IdStatusBar1 = 900,
};

inline constexpr int ClientWidth = 755;
inline constexpr int ClientHeight = 590;
// Every control's face; StaticText1 shows it larger.
inline constexpr const wchar_t* FontFace = L"ＭＳ Ｐゴシック";
inline constexpr int FontHeight = -12;
inline constexpr int ReadoutFontHeight = -27;

// Status bar panel widths from the left; the last takes the rest of the bar.
inline constexpr std::array<int, 4> PanelWidths{200, 50, 300, 50};

// A radio item's place in client pixels: the items share the room below the group's
// caption equally, one row each, in one column.
struct ItemRect {
    int left, top, width, height;
};
ItemRect RadioItemRect(const ControlLayout& group, int item);

// Tab order first; Image1 and StatusBar1, which take no focus, after.
std::span<const ControlLayout> Layout();
const ControlLayout& ControlOf(int id);

// The layout at another dpi: the controls, their gaps and the window grow with it, while
// the image keeps its 600 x 550 pixels (the plot is drawn pixel for pixel), so what lies
// right of the image moves in by what the image did not grow. At 96 dpi, as designed.
ItemRect PlaceAtDpi(const ControlLayout& control, int dpi);
ItemRect PlaceAtDpi(const ItemRect& designed, int dpi);  // a radio item, the status bar
struct ClientSize {
    int width, height;
};
ClientSize ClientSizeAtDpi(int dpi);
