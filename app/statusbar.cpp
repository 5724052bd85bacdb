// SPDX-License-Identifier: MIT
#include "app/statusbar.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent) : QFrame(parent) {}

void TStatusBar::SetPanelWidths(const QList<int>& widths) {
    // The old labels are deleted first, so a second call replaces the panels and their texts are
    // lost.
    qDeleteAll(panels_);
    panels_.clear();
    widths_ = widths;
    for (int i = 0; i < widths_.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        panel->show();
        panels_.append(panel);
    }
    PlacePanels();
}

QString TStatusBar::PanelText(int panel) const {
    // A panel out of range reads as an empty string; SetPanelText and PanelGeometry ignore it
    // likewise.
    return panel >= 0 && panel < panels_.size() ? panels_[panel]->text() : QString();
}

void TStatusBar::SetPanelText(int panel, const QString& text) {
    if (panel >= 0 && panel < panels_.size()) panels_[panel]->setText(text);
}

QRect TStatusBar::PanelGeometry(int panel) const {
    return panel >= 0 && panel < panels_.size() ? panels_[panel]->geometry() : QRect();
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Without this the last panel would keep its old width instead of following the bar's edge.
    PlacePanels();
}

void TStatusBar::PlacePanels() {
    int x = 0;
    for (int i = 0; i < panels_.size(); ++i) {
        const bool last = i == panels_.size() - 1;
        // Widths {100, 50} on a 300-pixel bar give panels at 0..100 and 100..300; on a 120-pixel
        // bar the last panel still keeps its 50 pixels and runs past the edge.
        const int w = last ? qMax(widths_[i], width() - x) : widths_[i];
        panels_[i]->setGeometry(x, 0, w, height());
        x += w;
    }
}
