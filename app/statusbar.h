// SPDX-License-Identifier: MIT
// A status bar of fixed-width panels, each a sunken text field; the last panel takes
// the rest of the bar.
#pragma once

#include <QFrame>
#include <QList>
#include <QString>

class QLabel;

class TStatusBar : public QFrame {
    Q_OBJECT

  public:
    explicit TStatusBar(QWidget* parent = nullptr);

    // Panel widths from the left; the last one is stretched to the bar's end.
    void SetPanelWidths(const QList<int>& widths);
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    QString PanelText(int panel) const;
    void SetPanelText(int panel, const QString& text);
    // Left edge and width of a panel as laid out now.
    QRect PanelGeometry(int panel) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void PlacePanels();

    QList<int> widths_;
    QList<QLabel*> panels_;
};
