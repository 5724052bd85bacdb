// A 600 x 550 drawing surface with the classic GDI rules: a line leaves its end
// pixel unpainted, filled rectangles exclude their right and bottom edges, text is
// drawn on the brush colour and moves the pen to its right end. No antialiasing.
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

private:
    QImage image_;
    QColor brush_{255, 255, 255};
    QColor pen_{0, 0, 0};
    QColor fontColor_{0, 0, 0};
    QFont font_;
    QPoint penPos_{0, 0};
};
