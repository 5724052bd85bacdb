// SPDX-License-Identifier: MIT
#include "app/image.h"

#include <QMouseEvent>
#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    // paintEvent covers every pixel of its rectangle from the canvas, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), CanvasImage(*canvas_), event->rect());
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit MouseMove(event->modifiers(), p.x(), p.y());
}

void TImage::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to QWidget's own handler, which ignores the event so that it can pass on to
    // the parent.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    emit MouseDown(event->modifiers(), p.x(), p.y());
}

void TImage::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit MouseLeave();
}
