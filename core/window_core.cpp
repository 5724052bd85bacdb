// SPDX-License-Identifier: MIT
// Start-up, the option groups, the mouse read-out and the close request. Start, Stop
// and the loop are in run.cpp.
#include "core/window_core.h"

#include "session/session.h"
#include "view/plot.h"

namespace {

// Item texts in the order of item indices; the sample-rate index also picks the rate from
// SampleRateTable, so index 3 (10 kHz) matches the default SampleRate of 10000.
constexpr Text SampleRateItems[] = {Text::Rate1k,  Text::Rate2k,  Text::Rate5k,  Text::Rate10k,
                                    Text::Rate20k, Text::Rate50k, Text::Rate100k};
constexpr Text WindowItems[] = {Text::Rectangular, Text::Hanning, Text::Hamming, Text::Gauss};
constexpr Text SourceItems[] = {Text::SourceAd,       Text::SourceSine, Text::SourcePwm,
                                Text::SourceTriangle, Text::SourceAm,   Text::SourceFm,
                                Text::SourceNoise};
// Its order must follow PortBases, which RunStarted and RadioGroup4Click index with the same
// selection.
constexpr Text PortItems[] = {Text::Port378, Text::Port278, Text::Port3BC};

struct GroupItems {
    const Text* items;
    int count;
    Text title;
};
// Indexed by static_cast<int>(Group), so the rows keep the order of the enum Group; each count
// must equal its array's length.
constexpr GroupItems Groups[GroupCount] = {
    {SampleRateItems, 7, Text::SampleRateGroup},
    {WindowItems, 4, Text::WindowGroup},
    {SourceItems, 7, Text::SourceGroup},
    {PortItems, 3, Text::PortGroup},
};

}  // namespace

WindowCore::WindowCore(Window& window) : Features(*this), window_(window) {}

WindowCore::~WindowCore() = default;

int WindowCore::ItemCount(Group group) {
    return Groups[static_cast<int>(group)].count;
}

Text WindowCore::ItemText(Group group, int index) {
    return Groups[static_cast<int>(group)].items[index];
}

Text WindowCore::GroupTitle(Group group) {
    return Groups[static_cast<int>(group)].title;
}

void WindowCore::FormCreate() {
    MakeBitReverseTable(BitReverse);
    MakeTwiddleTable(CoefficientImage.Twiddle);
    // groups_ already starts at index 3, so this selects nothing new and runs no handler; the axes
    // are therefore drawn explicitly below with the default rate.
    SelectItem(Group::SampleRate, 3);
    Features.ShowLevelUnit();
    DrawAxes(image_, SampleRate, Features.Measure().View(), Features.Axis());
    window_.RepaintImage({0, 0, Canvas::Width, Canvas::Height});
    SetPanel(0, Japanese(Text::ConnectBoard));
}

void WindowCore::SelectItem(Group group, int index) {
    GroupState& state = groups_[static_cast<int>(group)];
    // Any index outside -1..count-1 means no selection. For example, 7 in the sample-rate group
    // becomes -1.
    if (index < -1 || index >= ItemCount(group)) index = -1;
    // Returning here keeps a repeated selection from rerunning the group's handler, and from
    // recursing when a handler selects in its own group.
    if (index == state.index) return;
    state.index = index;
    // The index is stored before the handler runs, so the handler reads the new selection through
    // ItemIndex.
    window_.ShowSelection(group, index);
    RunClickHandler(group);
}

void WindowCore::RunClickHandler(Group group) {
    switch (group) {
        case Group::SampleRate:
            return RadioGroup1Click();
        case Group::Window:
            return RadioGroup2Click();
        case Group::Source:
            return RadioGroup3Click();
        case Group::Port:
            return RadioGroup4Click();
    }
}

void WindowCore::SetGroupEnabled(Group group, bool enabled) {
    groups_[static_cast<int>(group)].enabled = enabled;
    window_.ShowGroupEnabled(group, enabled);
}

void WindowCore::RadioGroup1Click() {
    // The frequency axis depends on the rate, so the whole image is redrawn and repainted.
    SampleRate = SampleRateTable[ItemIndex(Group::SampleRate)];
    DrawAxes(image_, SampleRate, Features.Measure().View(), Features.Axis());
    Features.AxesDrawn();
    window_.RepaintImage({0, 0, Canvas::Width, Canvas::Height});
}

void WindowCore::Image1MouseMove(int x, int y) {
    readout_ = FrequencyReadout(x, y, SampleRate, Features.Measure().View());
    window_.ShowReadout(readout_);
    Features.MouseMove(x, y);
}

void WindowCore::Image1MouseLeave() {
    Features.MouseMove(-1, -1);
}

void WindowCore::RadioGroup2Click() {
    // Picking a group item drops the menu's measuring window. The -1 set by MeasuringWindowChosen
    // keeps it.
    if (ItemIndex(Group::Window) >= 0) measuringWindow_ = -1;
    MakeWindowTable(WindowInUse(), CoefficientImage.Window, WindowDirty);
    Features.ShowMeasuringWindow(measuringWindow_);
}

void WindowCore::MeasuringWindowChosen(int windowKind) {
    // While the group is disabled (a test waveform), the measuring window is not applied, but the
    // menu's check marks are shown again.
    if (GroupEnabled(Group::Window)) {
        measuringWindow_ = windowKind;
        // Unselecting the group runs RadioGroup2Click, which builds the table; where no
        // item was selected it does not run, so build it here as well.
        SelectItem(Group::Window, -1);
        MakeWindowTable(WindowInUse(), CoefficientImage.Window, WindowDirty);
    }
    Features.ShowMeasuringWindow(measuringWindow_);
}

void WindowCore::RadioGroup4Click() {
    SelectPortBase(PortBases[ItemIndex(Group::Port)]);
}

void WindowCore::ShowMessageBox(const std::string& text, const std::string& caption) {
    window_.MessageBox(text, caption);
}

void WindowCore::SetBoardStatus(const std::string& text) {
    SetPanel(0, text);
}

void WindowCore::SetPanel(int panel, const std::string& text) {
    // Kept so that PanelText returns what the window shows.
    panels_[panel] = text;
    window_.ShowPanel(panel, text);
}

// A close granted during a run is carried out when the outermost Start handler has
// released the port, so the window stays in place until the run has ended.
bool WindowCore::CloseRequest() {
    bool canClose = false;
    FormCloseQuery(canClose);
    if (!canClose) return false;
    // During a run or a configuration, the close is only remembered; EndRun calls Window::Close
    // once RunDepth falls to 0.
    if (RunDepth > 0 || Configuring) {
        ClosePending = true;
        return false;
    }
    return true;
}

void WindowCore::FormCloseQuery(bool& canClose) {
    // Clearing Running makes the loop end after its present pass, as Stop does.
    if (Running) {
        Running = false;
        window_.Sleep(1000);
    }
    canClose = true;
}
