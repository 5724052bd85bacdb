// SPDX-License-Identifier: MIT
// Start, Stop and the input-source switch: the acquisition loop and its companions.
// Everything runs on the user-interface thread; the loop lets other handlers run only
// where it processes pending messages.
#include <charconv>

#include "core/window_core.h"
#include "dsp/testframe.h"
#include "session/held_cable.h"
#include "session/session.h"

namespace {

const char* Say(Text text) {
    return Japanese(text);
}

// A text that names the held cable: the XVC server's address or the FTDI cable.
std::string SayAt(Text text, const BoardDescription& board) {
    return Fill(Japanese(text), HeldCableName(board));
}

}  // namespace

void WindowCore::Button1Click() {
    // The board is being configured, with its port open: no run until that has ended.
    if (Configuring) return;
    SetGroupEnabled(Group::Port, false);
    if (Running) return;
    Running = true;
    ++RunDepth;
    if (RunDepth == 1) OfferPending = false;
    try {
        RunStarted();
    } catch (...) {
        // The port group and the port must not stay locked behind an error box.
        EndRun();
        throw;
    }
    const bool closing = ClosePending;
    EndRun();
    if (RunDepth == 0 && OfferPending && !closing) OfferConfiguration();
}

void WindowCore::EndRun() {
    Running = false;
    Features.RunEnded();
    // With a network or USB cable, or a card's base named, there is no printer port to
    // choose.
    SetGroupEnabled(Group::Port, Board.UsesPortGroup());
    ClosePort();
    if (--RunDepth == 0 && ClosePending) {
        ClosePending = false;
        window_.Close();
    }
}

void WindowCore::UseBoard(const BoardDescription& board, bool trace, SettingsStore* settings) {
    // The base stays the port group's.
    const std::uint16_t base = Board.base;
    Board = board;
    Board.base = base;
    XvcTrace = trace;
    CableSettings = settings;
    if (settings != nullptr && !Board.simulate && !Board.HoldsCable() && Board.parport.empty() &&
        Board.portBase == 0)
        UseCableText(settings->Read(CableSettingKey));
    if (!Board.UsesPortGroup()) SetGroupEnabled(Group::Port, false);
}

void WindowCore::RunStarted() {
    if (Board.HoldsCable()) return RunOnHeldCable();
    Board.base = PortBases[ItemIndex(Group::Port)];
    if (OpenBoard(Board) != Opened::Yes) {
        window_.ShowMessage(Say(Text::PortNotOpen));
        return;
    }
    SetPanel(2, Say(Text::PortOpened));
    ProcessRunMessages();
    RunOnCable();
}

void WindowCore::RunOnHeldCable() {
    if (Held != nullptr) {
        // A Start nested in a run (Stop and Start at one message-processing point): an XVC
        // server takes one client at a time and a USB channel one program, so it borrows
        // the cable of the run around it and leaves it open for that run, which then ends
        // as after Stop.
        if (Held->Failed()) {
            if (!Reconnect()) {
                CableFailed();
                return;
            }
        } else {
            ResetBoardTap();
        }
        SetPanel(2, SayAt(HeldCableOpenedText(Board), Board));
        ProcessRunMessages();
        RunOnCable();
        return;
    }

    // The cable is held for the outermost run only, as the port back-end is: between runs
    // another tool may use the server or the device.
    HeldCable cable(Board, XvcTrace);
    Held = &cable;
    struct Restore {
        WindowCore* core;
        ~Restore() { core->Held = nullptr; }
    } restore{this};

    if (!Reconnect()) {
        CableFailed();
        return;
    }
    SetPanel(2, SayAt(HeldCableOpenedText(Board), Board));
    ProcessRunMessages();
    RunOnCable();
}

bool WindowCore::Reconnect() {
    if (Held->Open() != Opened::Yes) return false;
    // A new connection may reach a board that lost its memories since the last one (a
    // restarted server, a re-powered board, a cable plugged in again): the next pass
    // writes the image.
    WindowDirty = true;
    return true;
}

bool WindowCore::ReconnectedAfterIdle() {
    return Held != nullptr && Held->Xvc() != nullptr && Held->Xvc()->DroppedWhileIdle() &&
           Reconnect();
}

void WindowCore::ProcessRunMessages() {
    window_.ProcessMessages();
    if (Held != nullptr && Held->Xvc() != nullptr) Held->Xvc()->MessagesProcessed();
}

void WindowCore::BoardMayHaveLostItsImage() {
    CoefficientsLoaded = false;
}

bool WindowCore::CableFailed() {
    if (Held == nullptr || !Held->Failed()) return false;
    BoardMayHaveLostItsImage();
    Running = false;
    if (Held->failureShown) return true;
    Held->failureShown = true;
    SetPanel(2, SayAt(HeldCableNoCommunicationText(Board), Board));
    window_.MessageBox(HeldCableFailureText(*Held, Board), Say(Text::ErrorCaption));
    return true;
}

void WindowCore::RunOnCable() {
    // A box or a dialog held at the last message-processing point may have outlasted
    // the server's wait for an idle client: each step runs once more on a new
    // connection when the server dropped the old one before the step reached the board.
    StartOutcome detected{Outcome::NothingAnswering};
    const auto detect = [this, &detected] {
        detected = DetectOpenBoard();
        return ReportDetection(detected, *this);
    };
    if (!detect() && !(ReconnectedAfterIdle() && detect())) {
        // A board that failed the detection gets reconfigured or re-powered: its
        // memories are not to be trusted after that.
        BoardMayHaveLostItsImage();
        CableFailed();
        OfferPending =
            detected.outcome == Outcome::Blank || detected.outcome == Outcome::OtherDesign;
        return;
    }
    SetPanel(2, Say(Text::Recognised));
    ProcessRunMessages();

    if (!CoefficientsLoaded) {
        MakeWindowTable(WindowInUse(), CoefficientImage.Window, WindowDirty);
        if (!BoardStepWent([this] { return WriteStartCoefficients(CoefficientImage); })) return;
        CoefficientsLoaded = true;
    }
    SetPanel(2, Say(Text::Ready));
    ProcessRunMessages();

    RadioGroup3Click();

    std::int64_t counterFrequency = 0;
    if (!window_.QueryPerformanceFrequency(counterFrequency)) counterFrequency = -1;
    PassFrames frames;
    std::int32_t frameCounter = 0;
    Features.RunStarting();
    while (Running) {
        if (!RunPass(frames, frameCounter, counterFrequency)) return;
    }
}

bool WindowCore::BoardStepWent(const std::function<PassOutcome()>& step) {
    PassOutcome outcome = step();
    if (outcome == PassOutcome::CableFailed && ReconnectedAfterIdle()) outcome = step();
    switch (outcome) {
        case PassOutcome::Done:
            return true;
        case PassOutcome::NotDone: {
            // A design that never reports the transform done would otherwise hold the
            // window for good; the run ends here instead. It is likely re-powered or
            // reconfigured before the next Start.
            Running = false;
            BoardMayHaveLostItsImage();
            SetPanel(2, Say(Text::NotDone));
            window_.MessageBox(Say(Text::NotDone), Say(Text::ErrorCaption));
            return false;
        }
        case PassOutcome::NoAnswer:
            // The board went away under the run: what it would read now is the stuck line,
            // not a spectrum. Nothing of this pass is plotted or counted. Whatever brings
            // it back (power, a cable plugged in again) may have emptied its memories.
            Running = false;
            BoardMayHaveLostItsImage();
            ReportDetection({Outcome::NothingAnswering}, *this);
            return false;
        case PassOutcome::CableFailed:
            // A frame (or image) the cable did not deliver whole is neither plotted nor
            // counted.
            CableFailed();
            return false;
    }
    return true;
}

bool WindowCore::RunPass(PassFrames& frames, std::int32_t& frameCounter,
                         std::int64_t counterFrequency) {
    std::int64_t t0 = -1;
    std::int64_t t1 = -1;
    window_.QueryPerformanceCounter(t0);

    const PassSettings settings{ItemIndex(Group::Source), ItemIndex(Group::SampleRate),
                                frameCounter};
    const bool went = BoardStepWent(
        [&] { return RunBoardPass(CoefficientImage, WindowDirty, BitReverse, settings, frames); });
    if (!went) return false;
    Features.Plot(frames.resultFrame, frameCounter, t0, counterFrequency);
    ++frameCounter;
    SetPanel(1, std::to_string(frameCounter));
    ProcessRunMessages();

    window_.QueryPerformanceCounter(t1);
    const std::int64_t elapsed = t1 - t0;
    // Equal readings give no rate; the panel keeps the last one it showed.
    if (elapsed != 0) {
        const double rate = static_cast<double>(counterFrequency) / static_cast<double>(elapsed);
        // "%f" with a point whatever the locale: six decimals, and room for the largest
        // double (309 digits before the point).
        char text[400];
        char* end = std::to_chars(text, text + sizeof text, rate, std::chars_format::fixed, 6).ptr;
        SetPanel(3, Fill(Say(Text::PassRate), std::string(text, end)));
    }
    return true;
}

void WindowCore::Button2Click() {
    Running = false;
}

void WindowCore::RadioGroup3Click() {
    if (ItemIndex(Group::Source) != AdConverter) {
        SetGroupEnabled(Group::SampleRate, false);
        // Test waveforms are always transformed with the rectangular window; the
        // write runs RadioGroup2Click when another window was selected.
        SelectItem(Group::Window, Rectangular);
        SetGroupEnabled(Group::Window, false);
        SetPanel(2, Say(Text::TransformingTestWave));
    } else {
        SetGroupEnabled(Group::SampleRate, true);
        SetGroupEnabled(Group::Window, true);
        SetPanel(2, Say(Text::TransformingAd));
    }
}
