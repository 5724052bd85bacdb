// SPDX-License-Identifier: MIT
#include "win32/layout.h"

#include <stdexcept>

#include "core/window_core.h"
#include "win32/dpi.h"

namespace {

// Holds the main window's controls at their 96-dpi positions and places them, and the items of
// their radio groups, at the window's dpi. ControlOf searches Controls by id and throws
// out_of_range for an unknown one. Horizontally, the image keeps its designed width in pixels at
// any dpi. Anything to its right is therefore placed at the image's scaled left edge plus its
// fixed width plus the scaled remainder.
constexpr Text None = Text::ConnectBoard;  // with hasCaption false: no caption

// CaptionOf and ItemCount read the group field only for RadioGroup entries.
constexpr ControlLayout Controls[] = {
    {IdButton1, "Button1", ControlKind::Button, 616, 152, 57, 25, true, Text::StartButton,
     Group::SampleRate},
    {IdRadioGroup1, "RadioGroup1", ControlKind::RadioGroup, 616, 8, 129, 137, false, None,
     Group::SampleRate},
    {IdStaticText1, "StaticText1", ControlKind::StaticText, 616, 520, 129, 36, false, None,
     Group::SampleRate},
    {IdButton2, "Button2", ControlKind::Button, 680, 152, 57, 25, true, Text::StopButton,
     Group::SampleRate},
    {IdRadioGroup2, "RadioGroup2", ControlKind::RadioGroup, 616, 184, 129, 81, false, None,
     Group::Window},
    {IdRadioGroup3, "RadioGroup3", ControlKind::RadioGroup, 616, 272, 129, 169, false, None,
     Group::Source},
    {IdRadioGroup4, "RadioGroup4", ControlKind::RadioGroup, 616, 448, 129, 65, false, None,
     Group::Port},
    {IdImage1, "Image1", ControlKind::Image, 8, 8, 600, 550, false, None, Group::SampleRate},
    {IdStatusBar1, "StatusBar1", ControlKind::StatusBar, 0, 571, 755, 19, false, None,
     Group::SampleRate},
};

}  // namespace

std::span<const ControlLayout> Layout() {
    return Controls;
}

const ControlLayout& ControlOf(int id) {
    for (const ControlLayout& control : Controls)
        if (control.id == id) return control;
    throw std::out_of_range("no control with this id");
}

// Only radio groups have items; every other control gives zero.
int ItemCount(const ControlLayout& group) {
    return group.kind == ControlKind::RadioGroup ? WindowCore::ItemCount(group.group) : 0;
}

std::string CaptionOf(const ControlLayout& control) {
    if (control.kind == ControlKind::RadioGroup)
        return Japanese(WindowCore::GroupTitle(control.group));
    return control.hasCaption ? Japanese(control.caption) : "";
}

// The caption line (the font's 12-pixel cell and its frame line) takes the top 14 pixels;
// the frame's bottom edge 4 more.
ItemRect RadioItemRect(const ControlLayout& group, int item) {
    constexpr int Caption = 14, Bottom = 4, Indent = 8;
    // Integer division spreads the remainder over the items, so their rectangles tile without
    // gaps. For example, RadioGroup3 (top 272, height 169) with four items has room 151, and item
    // 1 runs from 323 to 361.
    const int count = ItemCount(group);
    const int room = group.height - Caption - Bottom;
    const int top = group.top + Caption + room * item / count;
    const int next = group.top + Caption + room * (item + 1) / count;
    return {group.left + Indent, top, group.width - Indent - 2, next - top};
}

namespace {

const ControlLayout& Image() {
    return ControlOf(IdImage1);
}

int XAtDpi(int x, int dpi) {
    const int imageRight = Image().left + Image().width;
    // At 144 dpi, x 616 lies right of the image's edge at 608, so it becomes 12 + 600 + 12 = 624.
    if (x < imageRight) return AtDpi(x, dpi);
    return AtDpi(Image().left, dpi) + Image().width + AtDpi(x - imageRight, dpi);
}

}  // namespace

ItemRect PlaceAtDpi(const ItemRect& designed, int dpi) {
    const int left = XAtDpi(designed.left, dpi), top = AtDpi(designed.top, dpi);
    return {left, top, XAtDpi(designed.left + designed.width, dpi) - left,
            AtDpi(designed.top + designed.height, dpi) - top};
}

ItemRect PlaceAtDpi(const ControlLayout& control, int dpi) {
    if (control.kind == ControlKind::Image)
        return {AtDpi(control.left, dpi), AtDpi(control.top, dpi), control.width, control.height};
    return PlaceAtDpi(ItemRect{control.left, control.top, control.width, control.height}, dpi);
}

ClientSize ClientSizeAtDpi(int dpi) {
    return {XAtDpi(ClientWidth, dpi), AtDpi(ClientHeight, dpi)};
}
