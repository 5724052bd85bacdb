// SPDX-License-Identifier: MIT
#include "app/toolkit.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>
#include <chrono>
#include <thread>

#include "app/cable_dialog.h"
#include "app/modal_box.h"
#include "texts/texts.h"

namespace {

// Answers CurrentToolkit whenever none is installed, so it can always return a reference.
QtToolkit DefaultToolkit;
// Not owned: SetToolkit's caller keeps it alive while it is installed.
Toolkit* Installed = nullptr;

void ShowOkBox(QWidget* owner, QMessageBox::Icon icon, const QString& text,
               const QString& caption) {
    // The box lives on the stack and is gone when ExecModalDialog has returned.
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    ExecModalDialog(box);
}

}  // namespace

Toolkit& CurrentToolkit() {
    return Installed ? *Installed : DefaultToolkit;
}

void SetToolkit(Toolkit* toolkit) {
    Installed = toolkit;
}

QString ApplicationTitle() {
    return QString::fromUtf8(Japanese(Text::ApplicationTitle));
}

QString ExceptionText(const QString& message) {
    // A message that is empty or already ends in "." or "。" is returned as it is; "Port busy"
    // becomes "Port busy.".
    if (message.isEmpty() || message.endsWith(QLatin1Char('.')) ||
        message.endsWith(QStringLiteral("。")))
        return message;
    return message + QLatin1Char('.');
}

void QtToolkit::ShowMessage(QWidget* owner, const QString& text) {
    ShowOkBox(owner, QMessageBox::NoIcon, text, ApplicationTitle());
}

void QtToolkit::MessageBox(QWidget* owner, const QString& text, const QString& caption) {
    ShowOkBox(owner, QMessageBox::NoIcon, text, caption);
}

void QtToolkit::ShowException(const QString& message) {
    // The owner is whichever window is active at this moment, null when none is.
    ShowOkBox(QApplication::activeWindow(), QMessageBox::Critical, ExceptionText(message),
              ApplicationTitle());
}

void QtToolkit::ProcessMessages() {
    // Handlers of the dispatched events run inside this call, before it returns.
    QApplication::processEvents(QEventLoop::AllEvents);
}

void QtToolkit::Sleep(int milliseconds) {
    // No events are dispatched while it sleeps, so the windows are not repainted meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The counter is steady_clock (monotonic) read in nanoseconds.
bool QtToolkit::QueryPerformanceFrequency(std::int64_t& frequency) {
    // Counts are nanoseconds: a difference of 2,500,000 counts is 2.5 ms.
    frequency = 1'000'000'000;
    return true;
}

bool QtToolkit::QueryPerformanceCounter(std::int64_t& count) {
    // steady_clock's epoch is unspecified, so only differences between two counts mean anything.
    count = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
    return true;
}

// What QFileDialog::getSaveFileName shows, through ExecModalDialog so that a close asked
// for while the dialog is up is carried out after it.
QString QtToolkit::GetSaveFileName(QWidget* owner, const QString& caption, const QString& filter) {
    QFileDialog dialog(owner, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    ExecModalDialog(dialog);
    // Cancel or closing the dialog gives an empty string; value(0) also gives one when nothing was
    // selected.
    if (dialog.result() != QDialog::Accepted) return QString();
    return dialog.selectedFiles().value(0);
}

QString QtToolkit::GetOpenFileName(QWidget* owner, const QString& caption, const QString& filter) {
    QFileDialog dialog(owner, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    ExecModalDialog(dialog);
    if (dialog.result() != QDialog::Accepted) return QString();
    return dialog.selectedFiles().value(0);
}

bool QtToolkit::AskYesNo(QWidget* owner, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    owner);
    // Qt labels its standard buttons in English unless a translation is installed.
    box.button(QMessageBox::Yes)->setText(QString::fromUtf8(Japanese(Text::YesButton)));
    box.button(QMessageBox::No)->setText(QString::fromUtf8(Japanese(Text::NoButton)));
    ExecModalDialog(box);
    // Anything but the Yes button, closing the box included, counts as No.
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

bool QtToolkit::GetText(QWidget* owner, const QString& caption, const QString& prompt,
                        QString& text) {
    QInputDialog dialog(owner);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(text);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QString::fromUtf8(Japanese(Text::CancelButton)));
    ExecModalDialog(dialog);
    // On Cancel the caller's text is left as it was.
    if (dialog.result() != QDialog::Accepted) return false;
    text = dialog.textValue();
    return true;
}

bool QtToolkit::ChooseCable(QWidget* owner, const CableDialog& dialog, CableChoice& choice) {
    CableDialogWidget widget(owner, dialog);
    ExecModalDialog(widget);
    // choice is written only when the dialog was accepted.
    if (widget.result() != QDialog::Accepted) return false;
    choice = widget.Choice();
    return true;
}

// Modal to its window, so that no other handler of the form runs while the board is
// being configured; the dialog's own events are dispatched at every Progress.
void QtToolkit::BeginProgress(QWidget* owner, const QString& caption, const QString& text,
                              int maximum) {
    // An earlier dialog is closed first, so there is at most one.
    EndProgress();
    progress_ = new QProgressDialog(owner);
    progress_->setWindowTitle(caption);
    progress_->setLabelText(text);
    progress_->setCancelButtonText(QString::fromUtf8(Japanese(Text::CancelButton)));
    progress_->setRange(0, maximum);
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(0);
    progress_->setValue(0);
    // At once, not at the first dispatch after its minimum duration.
    progress_->show();
}

bool QtToolkit::Progress(int value) {
    // With no dialog (never begun, ended, or deleted with its owner, which nulls the QPointer) it
    // reports no cancel and does nothing.
    if (!progress_) return true;
    progress_->setValue(value);
    // The dispatch is what lets a click on Cancel reach the dialog, so wasCanceled can turn true.
    ProcessMessages();
    return !progress_->wasCanceled();
}

void QtToolkit::EndProgress() {
    // The QPointer turns null once the dialog is deleted, and deleting null does nothing, so
    // EndProgress can be called with no dialog or twice.
    delete progress_.data();
}
