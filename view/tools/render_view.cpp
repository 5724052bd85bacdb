// Writes the spectrum view as PNG files for a look by eye: the empty axes at 10 kHz and
// the same axes with the traces of a 1 kHz sine frame.
//   lamero-render-view [output folder]     (default: the current folder)
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "view/canvas.h"
#include "view/plot.h"
#include "view/tools/sine_frame.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    constexpr int SampleRate = 10000;

    Canvas canvas;
    DrawAxes(canvas, SampleRate);
    const QString axes = out.filePath(QStringLiteral("view-axes.png"));
    if (!canvas.Image().save(axes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(axes));
        return EXIT_FAILURE;
    }

    // 1 kHz at 10 kHz sampling: 51.2 cycles in a frame of 512 samples.
    std::int16_t frame[512];
    MakeSineResultFrame(1000.0 * 512 / SampleRate, 0.8, 0.01, frame);
    PlotSpectrum(canvas, frame);
    const QString sine = out.filePath(QStringLiteral("view-sine.png"));
    if (!canvas.Image().save(sine)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(sine));
        return EXIT_FAILURE;
    }
    std::printf("%s\n%s\n", qPrintable(axes), qPrintable(sine));
    return EXIT_SUCCESS;
}
