// SPDX-License-Identifier: MIT
#include "app/plotfeatures.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <map>

#include "app/Unit1.h"
#include "app/waterfallwindow.h"

namespace {

// A key of 0 means no shortcut and gives an empty sequence. Otherwise the modifiers are joined
// with the key, so ctrl and S give Ctrl+S.
QKeySequence KeyOf(const Shortcut& shortcut) {
    if (shortcut.key == 0) return {};
    Qt::KeyboardModifiers modifiers;
    if (shortcut.ctrl) modifiers |= Qt::ControlModifier;
    if (shortcut.shift) modifiers |= Qt::ShiftModifier;
    if (shortcut.alt) modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(shortcut.key)));
}

}  // namespace

PlotFeatures::PlotFeatures(TForm1& form) : form_(form), core_(form.Core->Features) {
    // CreateMenu fills actions_, so it must run before the named pointers below are looked up. A
    // command that is not in the menu leaves its pointer null.
    CreateMenu();
    PeakHoldAction = Action(Command::PeakHold);
    ClearPeakAction = Action(Command::ClearPeak);
    DecayActions[0] = Action(Command::DecayOff);
    DecayActions[1] = Action(Command::Decay10);
    DecayActions[2] = Action(Command::Decay30);
    AverageActions[0] = Action(Command::AverageOff);
    AverageActions[1] = Action(Command::Average4);
    AverageActions[2] = Action(Command::Average16);
    AverageActions[3] = Action(Command::Average64);
    ExponentialAction = Action(Command::Exponential);
    FreezeAction = Action(Command::Freeze);
    SingleShotAction = Action(Command::SingleShot);
    LevelAction = Action(Command::Level);
    SaveCsvAction = Action(Command::SaveCsv);
    SavePngAction = Action(Command::SavePng);
    CopyAction = Action(Command::Copy);
    RecordAction = Action(Command::Record);
    WaterfallAction = Action(Command::Waterfall);

    // A child of the image, passing mouse events through so it never takes hovers or clicks from
    // the plot; it stays hidden until it is needed.
    levelLabel_ = new QLabel(form_.Image1);
    levelLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    levelLabel_->setTextFormat(Qt::PlainText);
    levelLabel_->setFont(form_.font());
    levelLabel_->setStyleSheet(QStringLiteral(
        "QLabel { background: rgb(40, 40, 40); color: white; border: 1px solid gray; "
        "padding: 1px 3px; }"));
    levelLabel_->hide();

    form_.Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(form_.Image1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(form_.Image1->mapToGlobal(at)); });

    // The waterfall is parented to the window and reads the same core features.
    waterfall_ = new TWaterfall(&form_, core_);
}

PlotFeatures::~PlotFeatures() = default;

// Every entry is an action of the window too, so its shortcut works wherever the
// window has the focus; the menu shows the shortcut beside the entry.
void PlotFeatures::CreateMenu() {
    menu_ = new QMenu(&form_);
    // A popup does not take the font of the window it belongs to.
    menu_->setFont(form_.font());
    QMenu* into = menu_;
    // One QActionGroup for each nonzero radioGroup number, made the first time that number
    // appears; 0 means the entry is in no group.
    std::map<int, QActionGroup*> radioGroups;
    for (const MenuItem& item : ::Menu()) {
        switch (item.kind) {
            case MenuItem::Separator:
                into->addSeparator();
                break;
            case MenuItem::Submenu:
                // Entries go into this submenu until EndSubmenu. A submenu is always added to
                // menu_, so submenus do not nest.
                into = menu_->addMenu(QString::fromUtf8(Japanese(item.text)));
                into->setFont(form_.font());
                break;
            case MenuItem::EndSubmenu:
                into = menu_;
                break;
            case MenuItem::Entry: {
                auto* action = new QAction(QString::fromUtf8(Japanese(item.text)), this);
                action->setShortcut(KeyOf(item.shortcut));
                action->setShortcutContext(Qt::WindowShortcut);
                action->setShortcutVisibleInContextMenu(true);
                action->setCheckable(item.checkable);
                // The initial mark is taken from the core, so the menu starts out matching the
                // core's state.
                action->setChecked(core_.Checked(item.command));
                if (item.radioGroup > 0) {
                    QActionGroup*& group = radioGroups[item.radioGroup];
                    if (group == nullptr) group = new QActionGroup(this);
                    group->addAction(action);
                }
                const Command command = item.command;
                connect(action, &QAction::triggered, this,
                        [this, command] { form_.Core->MenuChosen(command); });
                form_.addAction(action);
                into->addAction(action);
                // Indexed by command, which is what Action() reads.
                actions_[static_cast<int>(command)] = action;
                break;
            }
        }
    }
}

void PlotFeatures::ShowChecked(Command command, bool checked) {
    QAction* action = Action(command);
    if (action == nullptr) return;
    // Blocked so that anything listening to toggled does not run; this only mirrors the core's
    // state.
    const QSignalBlocker blocker(action);
    action->setChecked(checked);
}

QString PlotFeatures::MarkerText() const {
    return QString::fromStdString(core_.MarkerText());
}
