// SPDX-License-Identifier: MIT
#include "app/radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace {

// Pixels between the frame line and the first and last rows.
constexpr int FrameClearance = 2;

}  // namespace

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)) {
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, &TRadioGroup::OnButtonClicked);
}

void TRadioGroup::setItems(const QStringList& items) {
    qDeleteAll(buttons_);
    buttons_.clear();
    items_ = items;
    for (int i = 0; i < items_.size(); ++i) {
        auto* button = new QRadioButton(items_[i], this);
        button->setStyleSheet(
            QStringLiteral("QRadioButton::indicator { width: 11px; height: 11px; }"));
        group_->addButton(button, i);
        buttons_.append(button);
        button->show();
    }
    // Tab order treats the group as one stop through its first item.
    setFocusProxy(buttons_.value(0, nullptr));
    if (itemIndex_ >= items_.size()) itemIndex_ = -1;
    if (itemIndex_ >= 0) buttons_[itemIndex_]->setChecked(true);
    PlaceButtons();
}

void TRadioGroup::ShowItemIndex(int index) {
    if (index < -1 || index >= items_.size()) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    if (index >= 0) {
        buttons_[index]->setChecked(true);
    } else if (QAbstractButton* checked = group_->checkedButton()) {
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
}

QRadioButton* TRadioGroup::Button(int index) const {
    return buttons_.value(index, nullptr);
}

void TRadioGroup::FocusSelection(Qt::FocusReason reason) {
    if (QRadioButton* button = buttons_.value(itemIndex_ >= 0 ? itemIndex_ : 0, nullptr))
        button->setFocus(reason);
}

namespace {

TRadioGroup* GroupOf(QWidget* widget) {
    if (widget == nullptr) return nullptr;
    if (auto* group = qobject_cast<TRadioGroup*>(widget)) return group;
    return qobject_cast<TRadioGroup*>(widget->parentWidget());
}

}  // namespace

bool FocusNextTabStop(QWidget* window, bool next) {
    QWidget* focus = window->focusWidget();
    if (focus == nullptr) return false;
    TRadioGroup* const inGroup = GroupOf(focus);
    // A group's items lie anywhere in the chain; its first item marks its place.
    QWidget* const start = inGroup != nullptr ? inGroup->focusProxy() : focus;
    if (start == nullptr) return false;
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    for (QWidget* w = start;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == start || w == nullptr) return false;
        if (!w->isVisibleTo(window) || !w->isEnabled() || !window->isAncestorOf(w)) continue;
        if (TRadioGroup* group = GroupOf(w)) {
            if (group == inGroup || w != group->focusProxy()) continue;
            group->FocusSelection(reason);
            return true;
        }
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            w->setFocus(reason);
            return true;
        }
    }
}

void TRadioGroup::OnButtonClicked(int id) {
    emit Selected(id);
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    PlaceButtons();
}

// The items share the room inside the frame line equally, one row each, as the classic
// radio group spaces them; a small indicator keeps four rows in an 81-pixel group from
// touching each other or the frame.
void TRadioGroup::PlaceButtons() {
    if (buttons_.isEmpty()) return;
    const QRect room = contentsRect().adjusted(6, FrameClearance, -2, -FrameClearance);
    const int count = static_cast<int>(buttons_.size());
    for (int i = 0; i < count; ++i) {
        const int y0 = room.top() + room.height() * i / count;
        const int y1 = room.top() + room.height() * (i + 1) / count;
        buttons_[i]->setGeometry(room.left(), y0, room.width(), y1 - y0);
    }
}
