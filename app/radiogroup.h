// SPDX-License-Identifier: MIT
// A framed group of radio buttons in one column. It shows the selection that the window
// core holds and passes the user's clicks (and code's writes) on to it as Selected; the
// core applies the classic click rule and shows the outcome with ShowItemIndex.
#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// Moves the keyboard focus of window to the next (or previous) tab stop in its focus
// chain, a radio group being one stop that is entered at its selected item. Each group's
// place in the chain is that of its first item, where the layout's tab order puts it.
bool FocusNextTabStop(QWidget* window, bool next);

class TRadioGroup : public QGroupBox {
    Q_OBJECT

  public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList items() const { return items_; }
    void setItems(const QStringList& items);
    // The item shown selected, -1 for none.
    int ItemIndex() const { return itemIndex_; }
    // Selects the item as code would: asks for it through Selected.
    void SetItemIndex(int index) { emit Selected(index); }
    // Shows index (-1: none) as the selection; emits nothing.
    void ShowItemIndex(int index);
    // The item's button, for tests that click it as a user would.
    QRadioButton* Button(int index) const;
    // Gives the keyboard focus to the selected item, or to the first when none is.
    void FocusSelection(Qt::FocusReason reason);

  signals:
    // The user clicked item index, or code asked for it.
    void Selected(int index);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void OnButtonClicked(int id);
    void PlaceButtons();

    QButtonGroup* group_;
    QList<QRadioButton*> buttons_;
    QStringList items_;
    int itemIndex_ = -1;
};
