// SPDX-License-Identifier: MIT
// What the window core asks of the window that shows it. A front end (the Qt window, the
// native Win32 window, a test's fake) implements this and nothing more: the selections,
// enabled states, texts and the image live in the core, the window only shows them and
// reports the user's actions to the core's handlers (core/window_core.h).
//
// Every call comes on the user-interface thread. Texts are UTF-8. A call that dispatches
// pending messages (ProcessMessages, the boxes and dialogs, the progress dialog) may run
// the core's handlers nested in it.
#pragma once

#include <cstdint>
#include <string>

#include "core/cable_choice.h"
#include "core/menu.h"
#include "view/canvas.h"

// The option groups, named by what they choose; the classic form's RadioGroup1..4.
enum class Group { SampleRate, Window, Source, Port };
inline constexpr int GroupCount = 4;
enum class Button { Start, Stop };

// A size in pixels, of a label as the window's font lays it out.
struct Size {
    int width = 0, height = 0;
};

class Window {
  public:
    virtual ~Window() = default;

    // --- The form's controls -------------------------------------------------------
    // Shows item index (-1: none) as the group's selection; runs no handler.
    virtual void ShowSelection(Group group, int index) = 0;
    // Greys the group (its items take no clicks) or brings it back.
    virtual void ShowGroupEnabled(Group group, bool enabled) = 0;
    virtual void ShowButtonEnabled(Button button, bool enabled) = 0;
    // Shows text in status panel 0..3.
    virtual void ShowPanel(int panel, const std::string& text) = 0;
    // Shows text in the read-out box beside the image (the frequency under the mouse).
    virtual void ShowReadout(const std::string& text) = 0;
    // The core's canvas (WindowCore::Image) changed inside area: show it again there.
    virtual void RepaintImage(const Rect& area) = 0;
    // Closes the window now; a close request that reaches the core from it is granted.
    virtual void Close() = 0;

    // --- Toolkit operations --------------------------------------------------------
    // Modal box with one OK button and the application's title as its caption.
    virtual void ShowMessage(const std::string& text) = 0;
    // Modal box with one OK button and the given caption.
    virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
    // Modal box with Yes and No buttons; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
    // Dispatches every queued window message, the core's handlers nested in this call.
    virtual void ProcessMessages() = 0;
    // Blocks the user-interface thread.
    virtual void Sleep(int milliseconds) = 0;
    // Counts per second of the high-resolution counter; false when there is none.
    virtual bool QueryPerformanceFrequency(std::int64_t& frequency) = 0;
    virtual bool QueryPerformanceCounter(std::int64_t& count) = 0;
    // Modal file dialogs: the chosen path (UTF-8), empty when cancelled. filter is one
    // dialog filter such as "CSV (*.csv)".
    virtual std::string SaveFileName(const std::string& caption, const std::string& filter) = 0;
    virtual std::string OpenFileName(const std::string& caption, const std::string& filter) = 0;
    // A modal box asking for one line: prompt (one or more lines) above a field that
    // starts with text. True with the line typed at OK (in text), false at Cancel.
    virtual bool AskText(const std::string& caption, const std::string& prompt,
                         std::string& text) = 0;
    // A modal progress dialog with a Cancel button; one at a time.
    virtual void BeginProgress(const std::string& caption, const std::string& text,
                               int maximum) = 0;
    // Shows value (0..maximum) and dispatches pending messages; false once the user has
    // pressed Cancel.
    virtual bool Progress(int value) = 0;
    virtual void EndProgress() = 0;
    // The modal cable dialog, opened with dialog's choice; false when cancelled, else the
    // user's choice in choice.
    virtual bool ChooseCable(const CableDialog& dialog, CableChoice& choice) = 0;
    // Puts the image (600 x 550, as the canvas holds it now) on the clipboard.
    virtual void CopyImage(const Canvas& image) = 0;

    // --- The spectrum's features ---------------------------------------------------
    // Shows an entry of the context menu (core/menu.h) checked or not; runs nothing.
    virtual void ShowChecked(Command command, bool checked) = 0;
    // The size the level label takes with text (one or more lines).
    virtual Size LevelLabelSize(const std::string& text) = 0;
    // Shows the level label over the image with its top left corner at (left, top) in
    // image pixels, or hides it.
    virtual void ShowLevelLabel(const std::string& text, int left, int top) = 0;
    virtual void HideLevelLabel() = 0;
    // Shows the waterfall window (WindowCore::Waterfall), raised and active.
    virtual void ShowWaterfall() = 0;
    // True while the waterfall window is on screen (shown, not minimised).
    virtual bool WaterfallOnScreen() = 0;
    // The waterfall's rows (rowsOnly) or the whole window, scales included, changed.
    virtual void RepaintWaterfall(bool rowsOnly) = 0;
};
