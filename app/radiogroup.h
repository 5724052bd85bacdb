// A framed group of radio buttons in one column with the classic click rule: Click
// runs when the selection moves to another item, whether the user clicked it or code
// wrote ItemIndex, and runs nested in that write. Selecting the item that is already
// selected runs nothing.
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
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int itemIndex READ ItemIndex WRITE SetItemIndex)

  public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList items() const { return items_; }
    void setItems(const QStringList& items);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    // The item's button, for tests that click it as a user would.
    QRadioButton* Button(int index) const;
    // Gives the keyboard focus to the selected item, or to the first when none is.
    void FocusSelection(Qt::FocusReason reason);

    // Spelled as the layout's property setter, which uic calls.
    void setItemIndex(int index) { SetItemIndex(index); }

  signals:
    void Click();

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
