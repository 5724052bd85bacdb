// SPDX-License-Identifier: MIT
// Writes the spectrum view as PNG files for a look by eye: the empty axes at 10 kHz and
// the same axes with the traces of a 1 kHz sine frame.
//   lamero-render-view [output folder]     (default: the current folder)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "view/canvas.h"
#include "view/plot.h"
#include "view/png.h"
#include "view/tools/sine_frame.h"

namespace {

bool Save(const Canvas& canvas, const std::filesystem::path& path) {
    const std::string bytes = EncodePng(canvas);
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        return false;
    }
    std::printf("%s\n", path.string().c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path out = argc > 1 ? argv[1] : ".";
    constexpr int SampleRate = 10000;

    Canvas canvas;
    DrawAxes(canvas, SampleRate);
    if (!Save(canvas, out / "view-axes.png")) return EXIT_FAILURE;

    // 1 kHz at 10 kHz sampling: 51.2 cycles in a frame of 512 samples.
    std::int16_t frame[512];
    MakeSineResultFrame(1000.0 * 512 / SampleRate, 0.8, 0.01, frame);
    PlotSpectrum(canvas, frame);
    if (!Save(canvas, out / "view-sine.png")) return EXIT_FAILURE;
    return EXIT_SUCCESS;
}
