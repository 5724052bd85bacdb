// SPDX-License-Identifier: MIT
// Configuring the board from the window: offered after the detection found a blank FPGA
// or another design, and from the menu whenever no run is under way. The board is opened
// as Start opens it and released afterwards; then the detection runs again, and the next
// Start writes the coefficient image, as a freshly configured FPGA starts with its
// memories cleared.
#include <algorithm>

#include "core/window_core.h"
#include "session/held_cable.h"
#include "session/session.h"

namespace {

const char* Say(Text text) {
    return Japanese(text);
}

// The name a box shows: the path's last part, whichever separator the system uses.
std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The progress dialog's scale for each step's fraction.
constexpr int ProgressMaximum = 1000;

}  // namespace

void WindowCore::ConfigureBoardChosen() {
    if (RunDepth > 0 || Configuring) return;
    ConfigureFromFile();
}

void WindowCore::OfferConfiguration() {
    OfferPending = false;
    if (Configuring) return;
    Configuring = true;
    const bool yes = window_.AskYesNo(Say(Text::ConfigureOffer), Say(Text::ConfigCaption));
    Configuring = false;
    if (ClosePending) {
        ClosePending = false;
        window_.Close();
        return;
    }
    if (yes) ConfigureFromFile();
}

void WindowCore::ConfigureFromFile() {
    // A close asked for while a dialog of the configuration is up waits for its end, as
    // during a run: the board is released first.
    Configuring = true;
    struct End {
        WindowCore* core;
        ~End() {
            core->Configuring = false;
            core->SetGroupEnabled(Group::Port, core->Board.UsesPortGroup());
            if (core->ClosePending) {
                core->ClosePending = false;
                core->window_.Close();
            }
        }
    } end{this};

    const std::string path = window_.OpenFileName(Say(Text::OpenBitCaption), Say(Text::BitFilter));
    if (path.empty() || ClosePending) return;
    const std::string name = FileName(path);
    BitFile file;
    if (const BitFileProblem problem = ReadBitFile(path, file); problem != BitFileProblem::None) {
        window_.MessageBox(Fill(Say(TextFor(problem)), name, file.part), Say(Text::ErrorCaption));
        return;
    }
    const ConfigTarget target = window_.AskYesNo(Say(Text::WriteFlashToo), Say(Text::ConfigCaption))
                                    ? ConfigTarget::Flash
                                    : ConfigTarget::Fpga;
    if (ClosePending) return;

    SetGroupEnabled(Group::Port, false);
    if (Board.HoldsCable()) return ConfigureOnHeldCable(file, name, target);
    Board.base = PortBases[ItemIndex(Group::Port)];
    if (OpenBoard(Board) != Opened::Yes) {
        window_.ShowMessage(Say(Text::PortNotOpen));
        return;
    }
    SetPanel(2, Say(Text::PortOpened));
    // Closed however the configuration ends, an exception included.
    struct PortCloser {
        ~PortCloser() { ClosePort(); }
    } portCloser;
    ConfigureOpenBoard(file, name, target);
}

void WindowCore::ConfigureOnHeldCable(const BitFile& file, const std::string& name,
                                      ConfigTarget target) {
    // A cable of its own, closed at the end as a run's is: between the two the server or
    // the device is free for other tools.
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
    SetPanel(2, Fill(Say(HeldCableOpenedText(Board)), HeldCableName(Board)));
    ConfigureOpenBoard(file, name, target);
}

void WindowCore::ConfigureOpenBoard(const BitFile& file, const std::string& name,
                                    ConfigTarget target) {
    // The dialog up disables the main window: it ends however the work ends, an
    // exception included.
    struct Dialog {
        Window& window;
        bool shown = false;
        ConfigStep step = ConfigStep::Load;
        void End() {
            if (shown) window.EndProgress();
            shown = false;
        }
        ~Dialog() { End(); }
    } dialog{window_};
    const auto progress = [&](ConfigStep step, double fraction) {
        // The dialog's text names the step: each step gets a dialog of its own.
        if (!dialog.shown || step != dialog.step) {
            dialog.End();
            window_.BeginProgress(Say(Text::ConfigCaption), Say(TextFor(step)), ProgressMaximum);
            dialog.shown = true;
            dialog.step = step;
        }
        const int value =
            std::clamp(static_cast<int>(fraction * ProgressMaximum), 0, ProgressMaximum);
        // A close asked for meanwhile cancels too: the board is left in a known state first.
        return window_.Progress(value) && !ClosePending;
    };
    const ConfigOutcome outcome = ConfigureBoard(file, target, progress);
    dialog.End();

    // Even an untouched FPGA may have been reloaded by the time of the next Start.
    BoardMayHaveLostItsImage();
    if (outcome.result == ConfigResult::CableFailed) {
        if (!CableFailed())
            window_.MessageBox(Say(Text::ConfigCableFailed), Say(Text::ErrorCaption));
        return;
    }
    const Text text = *TextFor(outcome, target);
    const std::string first =
        outcome.result == ConfigResult::VerifyFailed ? std::to_string(outcome.verifyByte) : name;
    const bool fine =
        outcome.result == ConfigResult::Done || outcome.result == ConfigResult::Cancelled;
    window_.MessageBox(Fill(Say(text), first, file.part),
                       Say(fine ? Text::ConfigCaption : Text::ErrorCaption));

    // What the board holds now, as Start shows it (a blank FPGA gets its box again).
    if (ReportDetection(DetectOpenBoard(), *this)) {
        SetPanel(2, Say(Text::Recognised));
    } else {
        CableFailed();
    }
}
