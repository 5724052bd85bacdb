#include "win32/layout.h"

#include <stdexcept>

namespace {

constexpr const char* Rates[] = {"1kHz", "2kHz", "5kHz", "10kHz", "20kHz", "50kHz", "100kHz"};
constexpr const char* Windows[] = {"方形窓", "ハニング窓", "ハミング窓", "ガウス窓"};
constexpr const char* Sources[] = {"AD変換値", "正弦波", "PWM",   "三角波",
                                   "AM変調",   "FM変調", "ノイズ"};
constexpr const char* Ports[] = {"0x378", "0x278", "0x3BC"};

constexpr ControlLayout Controls[] = {
    {IdButton1, "Button1", ControlKind::Button, 616, 152, 57, 25, "Start", {}, -1},
    {IdRadioGroup1, "RadioGroup1", ControlKind::RadioGroup, 616, 8, 129, 137, "サンプリング周波数",
     Rates, 3},
    {IdStaticText1, "StaticText1", ControlKind::StaticText, 616, 520, 129, 36, "", {}, -1},
    {IdButton2, "Button2", ControlKind::Button, 680, 152, 57, 25, "Stop", {}, -1},
    {IdRadioGroup2, "RadioGroup2", ControlKind::RadioGroup, 616, 184, 129, 81, "窓関数", Windows,
     1},
    {IdRadioGroup3, "RadioGroup3", ControlKind::RadioGroup, 616, 272, 129, 169, "変換対象", Sources,
     0},
    {IdRadioGroup4, "RadioGroup4", ControlKind::RadioGroup, 616, 448, 129, 65, "プリンタポート",
     Ports, 0},
    {IdImage1, "Image1", ControlKind::Image, 8, 8, 600, 550, "", {}, -1},
    {IdStatusBar1, "StatusBar1", ControlKind::StatusBar, 0, 571, 755, 19, "", {}, -1},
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

// The caption line (the font's 12-pixel cell and its frame line) takes the top 14 pixels;
// the frame's bottom edge 4 more.
ItemRect RadioItemRect(const ControlLayout& group, int item) {
    constexpr int Caption = 14, Bottom = 4, Indent = 8;
    const int count = static_cast<int>(group.items.size());
    const int room = group.height - Caption - Bottom;
    const int top = group.top + Caption + room * item / count;
    const int next = group.top + Caption + room * (item + 1) / count;
    return {group.left + Indent, top, group.width - Indent - 2, next - top};
}
