// SPDX-License-Identifier: MIT
// What the window layer asks of the windowing system: modal boxes, dispatch of
// pending window messages, the one-second wait of a close request, the
// high-resolution counter and the file dialogs. The program runs on QtToolkit; tests install a fake
// that answers every box at once and scripts what happens at each dispatch point.
#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <cstdint>

#include "core/cable_choice.h"

class QWidget;

class Toolkit {
  public:
    virtual ~Toolkit() = default;
    // Modal box with one OK button and the application title as its caption.
    virtual void ShowMessage(QWidget* owner, const QString& text) = 0;
    // Modal box with one OK button and the given caption.
    virtual void MessageBox(QWidget* owner, const QString& text, const QString& caption) = 0;
    // The standard error box for an exception that escaped a handler.
    virtual void ShowException(const QString& message) = 0;
    // Dispatches every queued window message, handlers nested in this call.
    virtual void ProcessMessages() = 0;
    // Blocks the user-interface thread.
    virtual void Sleep(int milliseconds) = 0;
    // Counts per second of the high-resolution counter; false when there is none.
    virtual bool QueryPerformanceFrequency(std::int64_t& frequency) = 0;
    virtual bool QueryPerformanceCounter(std::int64_t& count) = 0;
    // The file dialog for saving: the chosen path, or empty when cancelled. filter is
    // one dialog filter such as "CSV (*.csv)".
    virtual QString GetSaveFileName(QWidget* owner, const QString& caption,
                                    const QString& filter) = 0;
    // The file dialog for opening an existing file, likewise.
    virtual QString GetOpenFileName(QWidget* owner, const QString& caption,
                                    const QString& filter) = 0;
    // Modal box with Yes and No buttons; true for Yes.
    virtual bool AskYesNo(QWidget* owner, const QString& text, const QString& caption) = 0;
    // Modal box asking for one line under prompt, the field starting with text: true with
    // the line in text at OK, false at Cancel.
    virtual bool GetText(QWidget* owner, const QString& caption, const QString& prompt,
                         QString& text) = 0;
    // The modal cable dialog (app/cable_dialog.h); false when cancelled.
    virtual bool ChooseCable(QWidget* owner, const CableDialog& dialog, CableChoice& choice) = 0;
    // A progress dialog with a Cancel button over owner, one at a time, up until
    // EndProgress. Progress shows value (0..maximum) and dispatches pending messages;
    // false once the user has pressed Cancel.
    virtual void BeginProgress(QWidget* owner, const QString& caption, const QString& text,
                               int maximum) = 0;
    virtual bool Progress(int value) = 0;
    virtual void EndProgress() = 0;
};

// The toolkit in use; QtToolkit unless another has been installed.
Toolkit& CurrentToolkit();
// Installs a toolkit (owned by the caller); null restores QtToolkit.
void SetToolkit(Toolkit* toolkit);

// The application title, the caption of message dialogs and error boxes.
QString ApplicationTitle();
// The error box's text: the message with a full stop added when it has none.
QString ExceptionText(const QString& message);

class QtToolkit final : public Toolkit {
  public:
    void ShowMessage(QWidget* owner, const QString& text) override;
    void MessageBox(QWidget* owner, const QString& text, const QString& caption) override;
    void ShowException(const QString& message) override;
    void ProcessMessages() override;
    void Sleep(int milliseconds) override;
    bool QueryPerformanceFrequency(std::int64_t& frequency) override;
    bool QueryPerformanceCounter(std::int64_t& count) override;
    QString GetSaveFileName(QWidget* owner, const QString& caption, const QString& filter) override;
    QString GetOpenFileName(QWidget* owner, const QString& caption, const QString& filter) override;
    bool AskYesNo(QWidget* owner, const QString& text, const QString& caption) override;
    bool GetText(QWidget* owner, const QString& caption, const QString& prompt,
                 QString& text) override;
    bool ChooseCable(QWidget* owner, const CableDialog& dialog, CableChoice& choice) override;
    void BeginProgress(QWidget* owner, const QString& caption, const QString& text,
                       int maximum) override;
    bool Progress(int value) override;
    void EndProgress() override;

  private:
    // A child of its owner: gone with it, should the owner go first.
    QPointer<QProgressDialog> progress_;
};
