// SPDX-License-Identifier: MIT
// The measurement panel, the markers and the zoom as the core keeps and draws them: off
// at start with the plot's pixels untouched, the figures of the shown frame (or the
// average), the markers' placing and read-outs, and the zoom's steps and reset.
#include "tests/core/core_fixture.h"
#include "view/plot.h"
#include "view/zoom.h"

namespace {

std::vector<std::uint32_t> Pixels(const Canvas& canvas) {
    return {canvas.Pixels(), canvas.Pixels() + Canvas::Width * Canvas::Height};
}

class MeasurementsTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        core->RadioGroup2Click();  // the Hanning table, as a Start makes it
        MakeFrame(64, 160);
    }
    // A -6.0 dB tone at bin tone, one 20 dB below it at bin spur, every other bin at
    // the smallest power a word pair can carry.
    void MakeFrame(int tone, int spur) {
        for (int k = 0; k < 256; ++k) {
            frame[2 * k] = 1;
            frame[2 * k + 1] = 0;
        }
        frame[2 * tone] = 16384;
        frame[2 * spur] = 1638;
    }
    // One pass at t0 milliseconds of the counter.
    void Plot(int milliseconds) {
        core->Features.Plot(frame, 0, std::int64_t{milliseconds} * 1'000'000, 1'000'000'000);
    }
    // The image a plain plot of frame gives, zoom off.
    std::vector<std::uint32_t> PlainPlot() {
        Canvas canvas;
        DrawAxes(canvas, core->SampleRate);
        PlotSpectrum(canvas, frame);
        return Pixels(canvas);
    }
    const Measurements& M() const { return core->Features.Measure(); }

    std::int16_t frame[512];
};

TEST_F(MeasurementsTest, EverythingIsOffAtStartAndThePixelsAreThePlainPlots) {
    for (Command c : {Command::MeasurePanel, Command::Marker1, Command::Marker2}) {
        EXPECT_FALSE(core->Features.Checked(c));
        EXPECT_FALSE(window.checked[static_cast<int>(c)]);
    }
    EXPECT_TRUE(M().View().Full());
    Plot(0);
    EXPECT_EQ(Pixels(core->Image()), PlainPlot());
    EXPECT_EQ(M().PanelText(), "");
    EXPECT_EQ(M().MarkerBin(1), -1);

    // On and off again: the plot is the plain one again.
    core->MenuChosen(Command::MeasurePanel);
    core->MenuChosen(Command::Marker1);
    EXPECT_NE(Pixels(core->Image()), PlainPlot());
    core->MenuChosen(Command::MeasurePanel);
    core->MenuChosen(Command::Marker1);
    EXPECT_EQ(Pixels(core->Image()), PlainPlot());
}

TEST_F(MeasurementsTest, ThePanelShowsTheShownFramesFiguresAtMostFourTimesASecond) {
    Plot(0);
    // Switched on, the panel shows the frame already on screen.
    core->MenuChosen(Command::MeasurePanel);
    EXPECT_TRUE(window.checked[static_cast<int>(Command::MeasurePanel)]);
    EXPECT_EQ(M().Figures().fundamentalBin, 64);
    const std::string& text = M().PanelText();
    EXPECT_EQ(text.substr(0, text.find('\n')), "基本波 1250.0Hz -6.0dB");
    EXPECT_NE(text.find("\nSFDR 20.0dBc\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nピーク\n1250.0Hz -6.0dB\n3125.0Hz -26.0dB"), std::string::npos) << text;
    // A grey border stands at the panel's top right corner.
    EXPECT_EQ(core->Image().Pixel(PlotRight - 2, PlotTop + 1), Color(128, 128, 128).Pixel());

    const std::string first = text;
    MakeFrame(32, 160);
    Plot(200);
    EXPECT_EQ(M().PanelText(), first);
    Plot(250);
    EXPECT_EQ(M().Figures().fundamentalBin, 32);
    EXPECT_NE(M().PanelText(), first);
}

TEST_F(MeasurementsTest, WithAveragingOnThePanelMeasuresTheAverage) {
    core->MenuChosen(Command::Average4);
    core->MenuChosen(Command::MeasurePanel);
    Plot(0);
    MakeFrame(64, 100);
    Plot(300);
    MeasureSettings settings;
    settings.lobe = 2;
    const Measurement expected = MeasurePowers(core->Features.Average().Powers(), settings);
    EXPECT_EQ(M().Figures().snrDb, expected.snrDb);
    EXPECT_EQ(M().Figures().sfdrDb, expected.sfdrDb);
    // Both spurs are in the average, 3 dB below their level in one frame.
    EXPECT_NEAR(M().Figures().sfdrDb, 23.0, 0.1);
}

TEST_F(MeasurementsTest, M1FollowsTheMaximumUntilClickedAndM2ReadsAgainstIt) {
    core->Image1MouseDown(300, 300, false);  // M1 off: nothing to place
    EXPECT_EQ(M().MarkerBin(1), -1);
    core->MenuChosen(Command::Marker1);
    Plot(0);
    EXPECT_EQ(M().MarkerBin(1), 64);
    EXPECT_EQ(M().MarkerReadout(1), "M1 1250.0Hz -6.0dB");
    MakeFrame(96, 160);
    Plot(250);
    EXPECT_EQ(M().MarkerBin(1), 96);

    core->MenuChosen(Command::Marker2);
    EXPECT_EQ(M().MarkerBin(2), 160);
    EXPECT_EQ(M().MarkerReadout(2), "M2 Δ1250.0Hz Δ-20.0dB");

    // A click places M1 on the bin under it, a shift-click M2; both then stay.
    core->Image1MouseDown(PlotLeft + 2 * 40 + 1, 300, false);
    EXPECT_EQ(M().MarkerBin(1), 40);
    EXPECT_EQ(M().MarkerReadout(2), "M2 Δ2343.8Hz Δ64.3dB");
    core->Image1MouseDown(PlotLeft + 2 * 200, 300, true);
    EXPECT_EQ(M().MarkerBin(2), 200);
    Plot(500);
    EXPECT_EQ(M().MarkerBin(1), 40);
    core->Image1MouseDown(10, 300, false);  // outside the plot
    EXPECT_EQ(M().MarkerBin(1), 40);

    // Switched off and on, M1 follows the maximum again.
    core->MenuChosen(Command::Marker1);
    EXPECT_EQ(M().MarkerBin(1), -1);
    core->MenuChosen(Command::Marker1);
    EXPECT_EQ(M().MarkerBin(1), 96);
}

TEST_F(MeasurementsTest, ZoomStepsAroundM1WithTheReadoutAndResetsToTheFullView) {
    Plot(0);
    const auto before = Pixels(core->Image());
    core->MenuChosen(Command::Marker1);
    core->MenuChosen(Command::Marker1);  // off again, its bin known
    core->MenuChosen(Command::ZoomOut);  // already the whole axis
    EXPECT_TRUE(M().View().Full());

    core->MenuChosen(Command::Marker1);
    core->MenuChosen(Command::ZoomIn);
    core->MenuChosen(Command::ZoomIn);
    EXPECT_EQ(M().View().firstBin, 32);
    EXPECT_EQ(M().View().bins, 64);
    EXPECT_EQ(core->Features.MarkerText(), "ズーム");
    core->Image1MouseMove(PlotLeft, 300);
    EXPECT_EQ(core->Readout(), "625Hz");
    // The marker's triangle now stands at bin 64's place in the zoomed span.
    EXPECT_EQ(core->Image().Pixel(ViewBinX(64, M().View()), ViewPowerRow(0.25, M().View()) - 2),
              Color(0, 255, 255).Pixel());

    for (int i = 0; i < 5; ++i) core->MenuChosen(Command::ZoomIn);
    EXPECT_EQ(M().View().bins, MinZoomBins);
    for (int i = 0; i < 5; ++i) core->MenuChosen(Command::LevelZoomIn);
    EXPECT_EQ(M().View().rangeDb, 10);
    core->MenuChosen(Command::LevelZoomOut);
    EXPECT_EQ(M().View().rangeDb, 20);

    core->MenuChosen(Command::Marker1);
    core->MenuChosen(Command::ZoomReset);
    EXPECT_TRUE(M().View().Full());
    EXPECT_EQ(core->Features.MarkerText(), "");
    EXPECT_EQ(Pixels(core->Image()), before);
    core->Image1MouseMove(PlotLeft, 300);
    EXPECT_EQ(core->Readout(), "0Hz");
}

}  // namespace

namespace {

// Every free bin holds 2^-30: the noise density is that per 10000/512 Hz against the
// Hanning window's full-scale power, -10.28 dB. With both markers on, the band between
// them holds 0.25 + 0.0025 + 95 bins of 2^-30.
TEST_F(MeasurementsTest, ThePanelGivesTheNoiseDensityAndTheBandBetweenTheMarkers) {
    core->MenuChosen(Command::MeasurePanel);
    Plot(0);
    EXPECT_NE(M().PanelText().find("\nNSD -92.9dBFS/Hz"), std::string::npos) << M().PanelText();
    EXPECT_EQ(M().PanelText().find("M1-M2"), std::string::npos);
    core->MenuChosen(Command::Marker1);
    core->MenuChosen(Command::Marker2);
    Plot(300);
    ASSERT_EQ(M().MarkerBin(1), 64);
    ASSERT_EQ(M().MarkerBin(2), 160);
    EXPECT_NE(M().PanelText().find("\nM1-M2 4.3dBFS"), std::string::npos) << M().PanelText();
}

}  // namespace
