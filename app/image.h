// SPDX-License-Identifier: MIT
// The spectrum image: shows the core's 600 x 550 canvas pixel for pixel and reports
// every mouse move over it in image pixels, and the mouse leaving it.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include "view/canvas.h"

// The canvas's pixels as a 32-bit RGB image, without a copy: it shows what the canvas
// holds at the time it is read, so whoever keeps it beyond the next drawing copies it.
inline QImage CanvasImage(const Canvas& canvas) {
    return QImage(reinterpret_cast<const uchar*>(canvas.Pixels()), Canvas::Width, Canvas::Height,
                  Canvas::BytesPerLine, QImage::Format_RGB32);
}

inline QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.width, r.height);
}

class TImage : public QWidget {
    Q_OBJECT

  public:
    explicit TImage(QWidget* parent = nullptr);

    // The canvas shown, owned by the caller; set before the image is first painted.
    void SetCanvas(class Canvas* canvas) { canvas_ = canvas; }
    class Canvas& Canvas() {
        return *canvas_;
    }
    // What the image shows, a copy of the canvas's pixels.
    QImage Image() const { return CanvasImage(*canvas_).copy(); }

  signals:
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void MouseLeave();
    // The left button went down at (x, y).
    void MouseDown(Qt::KeyboardModifiers shift, int x, int y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    class Canvas* canvas_ = nullptr;
};
