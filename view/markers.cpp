#include "view/markers.h"

#include <QColor>

#include "view/canvas.h"

void DrawMarkers(Canvas& canvas, const QString& text) {
    canvas.SetBrushColor(QColor(0, 0, 0));
    canvas.FillRect(48, 0, canvas.ImageWidth(), 16);
    if (text.isEmpty()) return;
    canvas.SetFontColor(QColor(255, 255, 255));
    canvas.TextOut(560 - canvas.TextWidth(text), 1, text);
}
