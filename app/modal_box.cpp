// SPDX-License-Identifier: MIT
#include "app/modal_box.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QInputEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace {

// The dialogs up, innermost last: as with modal dialogs, only the innermost takes input.
QList<QDialog*> OpenDialogs;

// True for the innermost dialog and for the windows it owns: its popups (menus, the
// completer, a combo box's list) and any box it shows over itself.
bool OwnedByInnermost(QWidget* window) {
    QDialog* const innermost = OpenDialogs.value(OpenDialogs.size() - 1, nullptr);
    for (QWidget* w = window; w != nullptr;
         w = w->parentWidget() != nullptr ? w->parentWidget()->window() : nullptr) {
        if (w == innermost) return true;
    }
    return false;
}

// Sits in front of every object while its dialog is up.
class DialogGuard : public QObject {
  public:
    explicit DialogGuard(QDialog& dialog) : dialog_(dialog) { OpenDialogs.append(&dialog); }
    ~DialogGuard() override { OpenDialogs.removeOne(&dialog_); }

    bool eventFilter(QObject* target, QEvent* event) override {
        if (!target->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(target);
        if (OwnedByInnermost(widget->window())) return false;
        if (event->type() == QEvent::Close && widget->isWindow()) {
            if (!closeRequests_.contains(widget)) closeRequests_.append(widget);
            event->ignore();
            return true;
        }
        // Whatever the user does to another window waits, as behind any modal box.
        return dynamic_cast<QInputEvent*>(event) != nullptr || event->type() == QEvent::Shortcut ||
               event->type() == QEvent::ShortcutOverride;
    }

    QList<QPointer<QWidget>> closeRequests_;

  private:
    QDialog& dialog_;
};

}  // namespace

void ExecModalDialog(QDialog& dialog) {
    QList<QPointer<QWidget>> closeRequests;
    {
        DialogGuard guard(dialog);
        QEventLoop loop;
        QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        QCoreApplication::instance()->installEventFilter(&guard);
        // Not modal to Qt, which would drop the other windows' close requests; the guard
        // blocks their input instead. A dialog with an owner stays above it.
        dialog.setWindowModality(Qt::NonModal);
        dialog.show();
        dialog.activateWindow();
        loop.exec(QEventLoop::DialogExec);
        QCoreApplication::instance()->removeEventFilter(&guard);
        closeRequests = guard.closeRequests_;
    }
    for (const QPointer<QWidget>& window : closeRequests) {
        if (window) window->close();
    }
}
