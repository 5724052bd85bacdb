// A 600 x 550 drawing surface with the classic GDI rules: a line leaves its end
// pixel unpainted, filled rectangles exclude their right and bottom edges, text is
// drawn on the brush colour and moves the pen to its right end. No antialiasing.
//
// Lines are plain aliased pixel lines: a line of n steps along its longer axis paints
// n pixels, one per step, the last point excluded; on the shorter axis each pixel takes
// the nearest position to the ideal line, and an exact half goes towards the start.
// Pixels outside the image are dropped. The image is Format_RGB32 and the drawing
// writes into its scanlines directly.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

class Canvas {
  public:
    static constexpr int Width = 600;
    static constexpr int Height = 550;

    Canvas();

    int ImageWidth() const { return image_.width(); }
    int ImageHeight() const { return image_.height(); }
    const QImage& Image() const { return image_; }

    void SetBrushColor(QColor c) { brush_ = c; }
    void SetPenColor(QColor c) { pen_ = c; }
    void SetFontColor(QColor c) { fontColor_ = c; }
    void SetFont(const QFont& font);
    const QFont& Font() const { return font_; }

    void FillRect(int left, int top, int right, int bottom);
    void MoveTo(int x, int y) { penPos_ = QPoint(x, y); }
    void LineTo(int x, int y);
    void TextOut(int x, int y, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    QPoint PenPos() const { return penPos_; }

    // The face every canvas starts with: DejaVu Sans at 12 pixels, without antialiasing.
    static QFont DefaultFont();

  private:
    QImage image_;
    QColor brush_{255, 255, 255};
    QColor pen_{0, 0, 0};
    QColor fontColor_{0, 0, 0};
    QFont font_;
    QPoint penPos_{0, 0};
};
