#include "app/modal_box.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QInputEvent>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

// The boxes up, innermost last: as with modal boxes, only the innermost takes input.
QList<QMessageBox*> OpenBoxes;

// Sits in front of every object while its box is up.
class BoxGuard : public QObject {
  public:
    explicit BoxGuard(QMessageBox& box) : box_(box) { OpenBoxes.append(&box); }
    ~BoxGuard() override { OpenBoxes.removeOne(&box_); }

    bool eventFilter(QObject* target, QEvent* event) override {
        if (!target->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(target);
        QWidget* const window = widget->window();
        if (window == OpenBoxes.value(OpenBoxes.size() - 1, nullptr)) return false;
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
    QMessageBox& box_;
};

}  // namespace

void ExecModalBox(QMessageBox& box) {
    QList<QPointer<QWidget>> closeRequests;
    {
        BoxGuard guard(box);
        QEventLoop loop;
        QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
        QCoreApplication::instance()->installEventFilter(&guard);
        // Not modal to Qt, which would drop the other windows' close requests; the guard
        // blocks their input instead. A box with an owner stays above it.
        box.setWindowModality(Qt::NonModal);
        box.show();
        box.activateWindow();
        loop.exec(QEventLoop::DialogExec);
        QCoreApplication::instance()->removeEventFilter(&guard);
        closeRequests = guard.closeRequests_;
    }
    for (const QPointer<QWidget>& window : closeRequests) {
        if (window) window->close();
    }
}
