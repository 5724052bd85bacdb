// The spectrum image: shows the view's 600 x 550 canvas pixel for pixel and reports
// every mouse move over it in image pixels.
#pragma once

#include <QWidget>

#include "view/canvas.h"

class TImage : public QWidget {
    Q_OBJECT

  public:
    explicit TImage(QWidget* parent = nullptr);

    class Canvas& Canvas() {
        return canvas_;
    }

  signals:
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    class Canvas canvas_;
};
