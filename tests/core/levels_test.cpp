// SPDX-License-Identifier: MIT
// Levels in dBFS, dBV and dBm: the axis relabelled and every read-out moved by the
// window's constant, the full-scale voltage typed in and kept in the user's settings,
// and the band power over a typed span.
#include <map>

#include "dsp/power.h"
#include "dsp/tables.h"
#include "measure/window_levels.h"
#include "tests/core/core_fixture.h"
#include "view/level.h"
#include "view/plot.h"
#include "view/zoom.h"

namespace {

class MapSettings : public SettingsStore {
  public:
    std::string Read(const std::string& key) override { return values[key]; }
    void Write(const std::string& key, const std::string& value) override { values[key] = value; }
    std::map<std::string, std::string> values;
};

class LevelsTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        core->RadioGroup2Click();  // the Hanning table, as a Start makes it
        for (int k = 0; k < 256; ++k) {
            frame[2 * k] = 1;
            frame[2 * k + 1] = 0;
        }
        // Twice full scale through Hanning (coherent gain 1/2): +6.02 dBFS in its bin.
        frame[2 * 64] = 16384;
        frame[2 * 160] = 1638;
    }
    void Plot(int milliseconds = 0) {
        core->Features.Plot(frame, 0, std::int64_t{milliseconds} * 1'000'000, 1'000'000'000);
    }
    bool Shown(Command c) const { return window.checked[static_cast<int>(c)]; }
    const Measurements& M() const { return core->Features.Measure(); }

    std::int16_t frame[512];
};

bool SameInside(const Canvas& a, const Canvas& b, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
}

TEST_F(LevelsTest, AUnitRelabelsTheAxisAndMovesEveryLevelByTheWindowsConstant) {
    EXPECT_TRUE(Shown(Command::UnitPlotDb));
    Plot();
    Canvas plain = core->Image();

    core->MenuChosen(Command::UnitDbv);
    EXPECT_TRUE(Shown(Command::UnitDbv));
    EXPECT_FALSE(Shown(Command::UnitPlotDb));
    // 0 dBFS in a Hanning bin is -12.04 dB on the plot and -3.01 dBV at 1 V peak.
    EXPECT_NEAR(core->Features.Scale().binOffsetDb, 12.041 - 3.010, 0.002);
    EXPECT_NEAR(core->Features.Scale().sumOffsetDb, 10.28 - 3.010, 0.01);
    Plot(1000);
    // The plot's pixels stay; only the level labels and the unit's name change.
    EXPECT_TRUE(SameInside(core->Image(), plain, PlotLeft, PlotTop, PlotRight, PlotBottom));
    EXPECT_FALSE(SameInside(core->Image(), plain, 0, 0, PlotLeft - 2, Canvas::Height));
    Canvas axes;
    DrawAxes(axes, 10000, PlotView{}, LevelAxis{core->Features.Scale().binOffsetDb, "dBV"});
    EXPECT_TRUE(SameInside(core->Image(), axes, 0, 0, PlotLeft - 2, Canvas::Height));

    // The marker, the panel and the level label read the unit.
    core->MenuChosen(Command::Marker1);
    core->MenuChosen(Command::MeasurePanel);
    Plot(2000);
    EXPECT_EQ(M().MarkerReadout(1), "M1 1250.0Hz 3.0dBV");
    const std::string& panel = M().PanelText();
    EXPECT_NE(panel.find("dBV/Hz"), std::string::npos) << panel;
    // The frame's floor of 1 LSB a bin reads some 16 µV/√Hz at 1 V full scale.
    EXPECT_NE(panel.find("µV/√Hz"), std::string::npos) << panel;
    EXPECT_NE(panel.find("1250.0Hz 3.0dBV"), std::string::npos) << panel;  // the peak table
    core->MenuChosen(Command::Level);
    core->Image1MouseMove(PlotLeft + 2 * 64, 100);
    EXPECT_NE(window.levelLabel.find("\n3.0dBV"), std::string::npos) << window.levelLabel;

    // Another window moves the constant: the rectangular window's bin holds full scale
    // at -6.02 dB, so the same words read 6.02 dB lower.
    core->SelectItem(Group::Window, Rectangular);
    Plot(3000);
    EXPECT_EQ(M().MarkerReadout(1), "M1 1250.0Hz -3.0dBV");

    // Back to the plot's scale: its dB, and with everything off the plain image.
    core->SelectItem(Group::Window, 1);
    core->MenuChosen(Command::UnitPlotDb);
    Plot(4000);
    EXPECT_EQ(M().MarkerReadout(1), "M1 1250.0Hz -6.0dB");
    core->MenuChosen(Command::Marker1);
    core->MenuChosen(Command::MeasurePanel);
    core->MenuChosen(Command::Level);
    Plot(5000);
    EXPECT_TRUE(SameInside(core->Image(), plain, 0, 0, Canvas::Width, Canvas::Height));
}

TEST_F(LevelsTest, TheFullScaleIsTypedInAndKeptWithTheUnitInTheSettings) {
    MapSettings settings;
    core->Features.UseSettings(settings);
    core->MenuChosen(Command::Marker1);
    core->MenuChosen(Command::UnitDbm);
    EXPECT_EQ(settings.values["level_unit"], "dbm");

    // Cancel, and a value that is no voltage, keep 1 V.
    core->MenuChosen(Command::FullScale);
    window.textAnswers = {"0", "12 kV", "2 V"};
    core->MenuChosen(Command::FullScale);
    core->MenuChosen(Command::FullScale);
    EXPECT_EQ(window.Logged("box").size(), 2u);
    EXPECT_EQ(core->Features.FullScaleVolts(), 1.0);
    core->MenuChosen(Command::FullScale);
    EXPECT_EQ(core->Features.FullScaleVolts(), 2.0);
    EXPECT_EQ(settings.values["full_scale_volts"], "2");
    // The box showed the voltage in use.
    EXPECT_NE(window.Logged("ask").back().find("|1"), std::string::npos);
    // +6.02 dBFS at 2 V peak: 6.02 + 20 log10(2 / sqrt 2) + 13.01 dBm.
    Plot();
    EXPECT_EQ(M().MarkerReadout(1), "M1 1250.0Hz 22.0dBm");

    // The next program start reads them back; a stored value that is no voltage is 1 V.
    for (const bool spoiled : {false, true}) {
        if (spoiled) settings.values["full_scale_volts"] = "-3";
        FakeWindow next;
        WindowCore again(next);
        again.Features.UseSettings(settings);
        again.FormCreate();
        EXPECT_TRUE(next.checked[static_cast<int>(Command::UnitDbm)]);
        EXPECT_FALSE(next.checked[static_cast<int>(Command::UnitPlotDb)]);
        EXPECT_EQ(again.Features.FullScaleVolts(), spoiled ? 1.0 : 2.0);
    }
}

TEST_F(LevelsTest, TheBandPowerOverATypedSpanTakesTheBinsInsideIt) {
    core->MenuChosen(Command::MeasurePanel);
    std::int16_t hanning[512];
    bool dirty = false;
    MakeWindowTable(Hanning, hanning, dirty);
    const double fullScale = LevelsOfWindow(hanning).fullScalePowerDb;
    double power[256];
    for (int k = 0; k < 256; ++k) power[k] = BinPower(frame[2 * k], frame[2 * k + 1]);

    // Bins 52..76 lie in 1000..1500 Hz at 10 kHz (19.53 Hz a bin); 67..76 miss the tone.
    const struct {
        const char* typed;
        int first, last;
    } cases[] = {{"1000:1500", 52, 76}, {" 1300 - 1500 ", 67, 76}};
    for (const auto& c : cases) {
        window.textAnswers = {c.typed};
        core->MenuChosen(Command::BandSpan);
        Plot();
        const std::string& panel = M().PanelText();
        const auto at = panel.find("帯域 ");
        ASSERT_NE(at, std::string::npos) << panel;
        const std::string line = panel.substr(at, panel.find('\n', at) - at);
        EXPECT_EQ(line.substr(line.rfind(' ') + 1),
                  FixedOneDecimal(BandPowerDbfs(power, c.first, c.last, fullScale)) + "dBFS");
    }
    // The box starts with the span in use; a wrong span keeps it, an empty one ends it.
    window.textAnswers = {"1500:1000", "5:10", ""};
    core->MenuChosen(Command::BandSpan);
    EXPECT_NE(window.Logged("ask").back().find("|1300:1500"), std::string::npos);
    core->MenuChosen(Command::BandSpan);  // no bin between 5 and 10 Hz
    EXPECT_EQ(window.Logged("box").size(), 2u);
    Plot(1000);
    EXPECT_NE(M().PanelText().find("帯域 1300-1500Hz"), std::string::npos);
    core->MenuChosen(Command::BandSpan);
    Plot(2000);
    EXPECT_EQ(M().PanelText().find("帯域"), std::string::npos);
}

}  // namespace
