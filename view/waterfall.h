// SPDX-License-Identifier: MIT
// The history of the power trace as a spectrogram: one row of 256 pixels per frame, a
// bin per pixel, coloured by level on the viridis map from -100 dB (dark blue) to 0 dB
// (yellow), the range of the plot. Rows go into a ring; the newest is shown on top.
// Colours are pixels as the canvas has them, 0xFFRRGGBB.
#pragma once

#include <cstdint>
#include <vector>

// The viridis colour of a level: -100 dB and below at one end, 0 dB and above at the
// other.
std::uint32_t ViridisColour(double db);
// The colour of a bin power (BinPower's scale): ViridisColour of its level, found
// without a logarithm; a power of 0 takes the dark end.
std::uint32_t ViridisColourOfPower(double power);

class WaterfallHistory {
  public:
    explicit WaterfallHistory(int rows = 512);

    // Writes the row of a frame from its 256 bin powers (BinPower's scale).
    void AddRow(const double* power);
    // Blackens every row.
    void Clear();
    // The ring of rows, 256 pixels each, top to bottom: row Newest() holds the latest
    // frame and the rows below it (wrapping round to the top) ever older ones.
    const std::uint32_t* Pixels() const { return pixels_.data(); }
    std::uint32_t Pixel(int x, int row) const { return pixels_[row * 256 + x]; }
    int Newest() const { return newest_; }
    int Rows() const { return rows_; }

  private:
    int rows_;
    std::vector<std::uint32_t> pixels_;
    int newest_ = 0;
};
