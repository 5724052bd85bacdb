// SPDX-License-Identifier: MIT
// Min hold and the reference trace: what is held and drawn, the difference against the
// reference, and the reference kept in (and read from) a CSV file of the export format.
#include <filesystem>
#include <fstream>
#include <random>

#include "dsp/power.h"
#include "tests/core/core_fixture.h"
#include "view/plot.h"

namespace {

constexpr std::uint32_t Grey = 0xFFB0B0B0, Orange = 0xFFFFA000, Violet = 0xFFC878FF;

class ReferenceTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("lamero-core-reference-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        MakeFrame(a, 16384, 1);
        MakeFrame(b, 8192, 4096);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        CoreTest::TearDown();
    }
    // A tone at bin 64, bin 100 at other, the rest at the smallest power.
    static void MakeFrame(std::int16_t (&frame)[512], std::int16_t tone, std::int16_t other) {
        for (int k = 0; k < 256; ++k) {
            frame[2 * k] = 1;
            frame[2 * k + 1] = 0;
        }
        frame[2 * 64] = tone;
        frame[2 * 100] = other;
    }
    void Plot(const std::int16_t (&frame)[512]) {
        core->Features.Plot(frame, n, n * 1'000'000, 1'000'000'000);
        ++n;
    }
    // Whether colour is on column x of the plot (the lines between bins included).
    bool ColumnHas(int x, std::uint32_t colour) const {
        for (int y = PlotTop; y <= PlotBottom; ++y)
            if (core->Image().Pixel(x, y) == colour) return true;
        return false;
    }
    bool AnywhereIs(std::uint32_t colour) const {
        for (int x = PlotLeft; x < PlotRight; ++x)
            if (ColumnHas(x, colour)) return true;
        return false;
    }
    std::vector<std::uint32_t> PlainPlot(const std::int16_t (&frame)[512]) {
        Canvas canvas;
        DrawAxes(canvas, core->SampleRate);
        PlotSpectrum(canvas, frame);
        return {canvas.Pixels(), canvas.Pixels() + Canvas::Width * Canvas::Height};
    }
    std::vector<std::uint32_t> Image() const {
        return {core->Image().Pixels(), core->Image().Pixels() + Canvas::Width * Canvas::Height};
    }

    std::filesystem::path dir;
    std::int16_t a[512], b[512];
    int n = 0;
};

TEST_F(ReferenceTest, MinHoldKeepsEachBinsLowestPowerAsPeakHoldKeepsItsHighest) {
    core->MenuChosen(Command::MinHold);
    EXPECT_TRUE(window.checked[static_cast<int>(Command::MinHold)]);
    EXPECT_EQ(core->Features.MarkerText(), "最小値");
    Plot(a);
    Plot(b);
    const double* held = core->Features.Minimum().Powers();
    EXPECT_EQ(held[64], BinPower(8192, 0));
    EXPECT_EQ(held[100], BinPower(1, 0));
    EXPECT_TRUE(ColumnHas(PlotLeft + 2 * 100, Orange));
    // Clearing the held peaks starts the minimum afresh too.
    core->MenuChosen(Command::ClearPeak);
    Plot(b);
    EXPECT_EQ(core->Features.Minimum().Powers()[100], BinPower(4096, 0));
    // Off: the plot is the plain one again.
    core->MenuChosen(Command::MinHold);
    Plot(a);
    EXPECT_EQ(Image(), PlainPlot(a));
    EXPECT_EQ(core->Features.MarkerText(), "");
}

TEST_F(ReferenceTest, TheStoredTraceIsDrawnGreyAndTheDifferenceIsTraceMinusReference) {
    // Nothing to store, and no difference without a reference.
    core->MenuChosen(Command::StoreReference);
    core->MenuChosen(Command::DifferenceTrace);
    EXPECT_EQ(window.Logged("message").size(), 2u);
    EXPECT_FALSE(window.checked[static_cast<int>(Command::DifferenceTrace)]);

    Plot(a);
    core->MenuChosen(Command::StoreReference);
    EXPECT_EQ(core->Features.MarkerText(), "参照");
    Plot(b);
    // Bin 100 is 72 dB above the reference there: the grey trace lies well below it.
    EXPECT_TRUE(ColumnHas(PlotLeft + 2 * 100, Grey));
    EXPECT_FALSE(AnywhereIs(Violet));

    core->MenuChosen(Command::DifferenceTrace);
    EXPECT_EQ(core->Features.MarkerText(), "差分");
    Plot(b);
    // Equal bins lie on the middle line; bin 64 is 6.02 dB down, 30.8 pixels below it.
    EXPECT_EQ(core->Image().Pixel(PlotLeft + 2 * 30, 272), Violet);
    EXPECT_EQ(core->Image().Pixel(PlotLeft + 2 * 64, 302), Violet);
    core->MenuChosen(Command::Level);
    core->Image1MouseMove(PlotLeft + 2 * 64, 200);
    EXPECT_NE(window.levelLabel.find("\n参照 -6.0dB\n差 -6.0dB"), std::string::npos)
        << window.levelLabel;
    core->MenuChosen(Command::Level);

    // Another rate names other frequencies: the reference waits until its rate is back.
    core->SelectItem(Group::SampleRate, 4);
    Plot(b);
    EXPECT_FALSE(AnywhereIs(Grey));
    core->SelectItem(Group::SampleRate, 3);
    Plot(b);
    EXPECT_TRUE(AnywhereIs(Grey));

    core->MenuChosen(Command::ClearReference);
    EXPECT_FALSE(window.checked[static_cast<int>(Command::DifferenceTrace)]);
    Plot(b);
    EXPECT_EQ(Image(), PlainPlot(b));
}

TEST_F(ReferenceTest, TheReferenceIsSavedAndLoadedAsCsvOfTheExportFormat) {
    core->MenuChosen(Command::SaveReference);
    EXPECT_EQ(window.Logged("message").size(), 1u);  // none to save

    // An average as the reference: saved with its own column beside the frame's words.
    core->MenuChosen(Command::Average4);
    Plot(a);
    Plot(b);
    double stored[256];
    std::copy(core->Features.Average().Powers(), core->Features.Average().Powers() + 256, stored);
    core->MenuChosen(Command::StoreReference);
    window.saveFileName = (dir / "ref").string();
    core->MenuChosen(Command::SaveReference);
    std::ifstream file(dir / "ref.csv");
    std::string header;
    std::getline(file, header);
    EXPECT_EQ(header, "frame,bin,frequency_hz,re,im,db,average_db");

    core->MenuChosen(Command::ClearReference);
    EXPECT_EQ(core->Features.Reference(), nullptr);
    window.openFileName = (dir / "ref.csv").string();
    core->MenuChosen(Command::LoadReference);
    ASSERT_NE(core->Features.Reference(), nullptr);
    EXPECT_EQ(core->Features.ReferenceRate(), 10000);
    for (int k = 0; k < 256; ++k)
        EXPECT_NEAR(core->Features.Reference()[k] / stored[k], 1.0, 1e-12) << k;

    // The window's own export loads as a reference too, at its rate.
    core->MenuChosen(Command::AverageOff);
    core->SelectItem(Group::SampleRate, 4);
    Plot(b);
    window.saveFileName = (dir / "frame.csv").string();
    core->MenuChosen(Command::SaveCsv);
    window.openFileName = (dir / "frame.csv").string();
    core->MenuChosen(Command::LoadReference);
    EXPECT_EQ(core->Features.ReferenceRate(), SampleRateTable[4]);
    EXPECT_NEAR(PowerDb(core->Features.Reference()[100]), PowerDb(BinPower(4096, 0)), 1e-9);

    // A file cut short is refused with the line that is wrong; the reference stays.
    {
        std::ofstream cut(dir / "cut.csv");
        cut << "frame,bin,frequency_hz,re,im,db\n0,0,0,1,0,-90.3\n";
    }
    window.openFileName = (dir / "cut.csv").string();
    core->MenuChosen(Command::LoadReference);
    const auto boxes = window.Logged("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("参照を読み込めませんでした\nline 3:"), std::string::npos) << boxes[0];
    EXPECT_EQ(core->Features.ReferenceRate(), SampleRateTable[4]);
}

}  // namespace
