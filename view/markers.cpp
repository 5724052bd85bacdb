#include "view/markers.h"

#include <QColor>

#include "view/canvas.h"
#include "view/plot.h"

void DrawMarkers(Canvas& canvas, const QString& text) {
    canvas.SetBrushColor(QColor(0, 0, 0));
    canvas.FillRect(PlotLeft, 0, canvas.ImageWidth(), PlotTop);
    if (text.isEmpty()) return;
    canvas.SetFontColor(QColor(255, 255, 255));
    canvas.TextOut(PlotRight - canvas.TextWidth(text), 1, text);
}
