// SPDX-License-Identifier: MIT
// The face the labels were drawn in by Qt, from which the bitmap label font is made:
// DejaVu Sans comes with the setup on every machine; 12 pixels keeps "-100" inside the
// left margin and "Hz" after a five-digit label inside the image.
#pragma once

#include <QFont>

inline QFont LabelQFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}
