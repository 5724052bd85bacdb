// The history of the power trace as a spectrogram: one row of 256 pixels per frame, a
// bin per pixel, coloured by level on the viridis map from -100 dB (dark blue) to 0 dB
// (yellow), the range of the plot. Rows go into a ring; the newest is shown on top.
#pragma once

#include <QImage>
#include <QRgb>

// The viridis colour of a level: -100 dB and below at one end, 0 dB and above at the
// other.
QRgb ViridisColour(double db);
// The colour of a bin power (BinPower's scale): ViridisColour of its level, found
// without a logarithm; a power of 0 takes the dark end.
QRgb ViridisColourOfPower(double power);

class WaterfallHistory {
  public:
    explicit WaterfallHistory(int rows = 512);

    // Writes the row of a frame from its 256 bin powers (BinPower's scale).
    void AddRow(const double* power);
    // Blackens every row.
    void Clear();
    // The ring of rows: row Newest() holds the latest frame and the rows below it
    // (wrapping round to the top) ever older ones.
    const QImage& Image() const { return image_; }
    int Newest() const { return newest_; }
    int Rows() const { return image_.height(); }

  private:
    QImage image_;
    int newest_ = 0;
};
