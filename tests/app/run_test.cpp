// SPDX-License-Identifier: MIT
// Start, Stop, the input-source switch and the close request on the simulated board.
#include <QRadioButton>
#include <QTest>

#include "app_fixture.h"
#include "dsp/tables.h"

namespace {

using RunTest = AppTest;

const QString AdText = QStringLiteral("AD変換したデータをFFTしています");
const QString TestText = QStringLiteral("テスト波形をFFTしています");

TEST_F(RunTest, StartWithoutAnyBackEndShowsTheDialogAndIsIdleAgain) {
    form->Button1->click();
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].kind, ShownBox::Message);
    EXPECT_EQ(toolkit.boxes[0].text, QStringLiteral("パラレルポートがオープンしていません"));
    EXPECT_EQ(toolkit.boxes[0].caption, QStringLiteral("ラメロ制御プログラム"));
    EXPECT_EQ(Panels(), QStringList({"FPGA基板を接続してください", "", "", ""}));
    EXPECT_EQ(toolkit.processCount, 0);
    EXPECT_FALSE(form->Core->Running);
    EXPECT_TRUE(form->RadioGroup4->isEnabled());
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);

    // Start can be pressed again, with the same answer.
    form->Button1->click();
    EXPECT_EQ(toolkit.boxes.size(), 2u);
}

TEST_F(RunTest, AdConverterRunOnTheDefaultBoard) {
    AttachBoard("xcf");
    std::vector<QStringList> atPoints;
    const int base = toolkit.processCount;
    toolkit.onProcessMessages = [&] {
        atPoints.push_back(Panels());
        EXPECT_TRUE(form->Core->Running);
        EXPECT_FALSE(form->RadioGroup4->isEnabled());
        if (toolkit.processCount - base == StartupPoints + 3) form->Button2->click();
    };
    form->Button1->click();

    ASSERT_EQ(atPoints.size(), 6u);
    EXPECT_EQ(atPoints[0][2], QStringLiteral("パラレルポートをオープンしました"));
    EXPECT_EQ(atPoints[1][0], QStringLiteral("Spartan3とXCFが見つかりました"));
    EXPECT_EQ(atPoints[1][2], QStringLiteral("FPGAを認識しました"));
    EXPECT_EQ(atPoints[2][2], QStringLiteral("準備完了"));
    EXPECT_EQ(atPoints[3], QStringList({"Spartan3とXCFが見つかりました", "1", AdText, ""}));
    // Each pass reads the counter twice, one step of 1000 ns apart.
    EXPECT_EQ(atPoints[4][3], QStringLiteral("1000000.000000 sample/sec"));

    EXPECT_EQ(Panels(), QStringList({"Spartan3とXCFが見つかりました", "3", AdText,
                                     "1000000.000000 sample/sec"}));
    EXPECT_TRUE(toolkit.boxes.empty());
    EXPECT_FALSE(form->Core->Running);
    EXPECT_TRUE(form->RadioGroup4->isEnabled());
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);

    // 10 kHz is rate code 9; the image goes twice, at start-up and in the first pass.
    EXPECT_EQ(spy::Seen.starts, std::vector<int>({9, 9, 9}));
    EXPECT_EQ(spy::Seen.coefWrites, 2);
    EXPECT_EQ(spy::Seen.inputWrites, 0);
    EXPECT_EQ(spy::Seen.outputReads, 3);
    EXPECT_TRUE(form->Core->CoefficientsLoaded);
    std::int16_t hanning[512];
    bool dirty = false;
    MakeWindowTable(Hanning, hanning, dirty);
    EXPECT_TRUE(std::equal(hanning, hanning + 512, form->Core->CoefficientImage.Window));

    // The board's 1250 Hz tone at 10 kHz lies in bin 1250 * 512 / 10000 = 64.
    EXPECT_EQ(PowerPeakX(), 48 + 2 * 64);
}

TEST_F(RunTest, FpgaAloneAndAnotherRateCode) {
    AttachBoard("fpga");
    ClickItem(form->RadioGroup1, 6);  // 100 kHz
    RunPasses(2, [&] {
        // Panel 0 kept the detection's text through the run.
        EXPECT_EQ(form->StatusBar1->PanelText(0), QStringLiteral("Spartan3が見つかりました"));
    });
    EXPECT_EQ(spy::Seen.starts, std::vector<int>({0, 0}));
    EXPECT_EQ(form->StatusBar1->PanelText(1), "2");
}

struct SourceCase {
    const char* name;
    int source;
    int passes;
    int peakBin;  // bin of the highest power in the last frame; -1 not checked
};
void PrintTo(const SourceCase& c, std::ostream* os) {
    *os << c.name;
}

class SourceTest : public AppTest, public testing::WithParamInterface<SourceCase> {};

TEST_P(SourceTest, TestSourceRunOnTheDefaultBoard) {
    const SourceCase& c = GetParam();
    AttachBoard("xcf");
    ClickItem(form->RadioGroup3, c.source);
    // Picking a test source while idle already forces the rectangular window.
    EXPECT_EQ(form->RadioGroup2->ItemIndex(), Rectangular);
    EXPECT_EQ(form->StatusBar1->PanelText(2), TestText);

    RunPasses(c.passes);
    EXPECT_EQ(form->StatusBar1->PanelText(1), QString::number(c.passes));
    EXPECT_EQ(form->StatusBar1->PanelText(2), TestText);
    EXPECT_EQ(spy::Seen.starts, std::vector<int>(c.passes, -1));
    EXPECT_EQ(spy::Seen.inputWrites, c.passes);
    EXPECT_EQ(spy::Seen.outputReads, c.passes);
    EXPECT_FALSE(form->RadioGroup1->isEnabled());
    EXPECT_FALSE(form->RadioGroup2->isEnabled());
    EXPECT_TRUE(form->RadioGroup4->isEnabled());
    if (c.peakBin >= 0) {
        EXPECT_EQ(PowerPeakX(), 48 + 2 * c.peakBin);
    }
    EXPECT_TRUE(toolkit.boxes.empty());
}

// The frame number of the last pass is passes - 1: the sine and the triangle climb by
// one cycle per frame, the pulse is widest at DC, AM and FM sit on their carriers.
INSTANTIATE_TEST_SUITE_P(
    , SourceTest,
    testing::Values(SourceCase{"Sine", Sine, 6, 5}, SourceCase{"Pwm", Pwm, 4, 0},
                    SourceCase{"Triangle", Triangle, 4, 3}, SourceCase{"Am", Am, 2, 100},
                    SourceCase{"Fm", Fm, 1, 128}, SourceCase{"Noise", Noise, 3, -1}),
    [](const testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

TEST_F(RunTest, CoefficientsGoAgainOnlyWhenTheWindowChanged) {
    AttachBoard("xcf");
    RunPasses(2);
    EXPECT_EQ(spy::Seen.coefWrites, 2);

    // The board keeps its coefficients from one run to the next.
    RunPasses(3);
    EXPECT_EQ(spy::Seen.coefWrites, 2);
    EXPECT_EQ(form->StatusBar1->PanelText(1), "3");

    // A window change while idle: written once, in the next run's first pass.
    ClickItem(form->RadioGroup2, Hamming);
    RunPasses(1);
    EXPECT_EQ(spy::Seen.coefWrites, 3);
    EXPECT_EQ(form->StatusBar1->PanelText(1), "1");  // the counter starts afresh

    // A window change during a run: written at the start of the following pass.
    int pass = 0;
    RunPasses(3, [&] {
        if (++pass == 1) ClickItem(form->RadioGroup2, Gaussian);
    });
    EXPECT_EQ(spy::Seen.coefWrites, 4);
    EXPECT_FALSE(form->Core->WindowDirty);
}

// A board that stopped answering during a run is re-powered before the next Start, and
// its memories are empty then: that Start writes the coefficient image again, twice, as
// the program's first Start does, and its frames are the transform with that image.
TEST_F(RunTest, ABoardLostDuringARunGetsTheImageAgainAtTheNextStart) {
    AttachBoard("unplug:2");
    ClickItem(form->RadioGroup3, Sine);
    form->Button1->click();  // two passes, then nothing answers
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].caption, QStringLiteral("デバイスが見つかりません"));
    EXPECT_EQ(spy::Seen.coefWrites, 2);

    AttachBoard("xcf");
    RunPasses(3);
    EXPECT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(spy::Seen.coefWrites, 4);
    EXPECT_EQ(form->StatusBar1->PanelText(1), QStringLiteral("3"));
    EXPECT_EQ(Shown(), Transformed(Sine, 2));

    // Undisturbed from here on: the board keeps the image from one run to the next.
    RunPasses(1);
    EXPECT_EQ(spy::Seen.coefWrites, 4);
    EXPECT_EQ(Shown(), Transformed(Sine, 0));
}

TEST_F(RunTest, SwitchingSourcesDuringARun) {
    AttachBoard("xcf");
    int pass = 0;
    RunPasses(5, [&] {
        ++pass;
        if (pass == 1) {
            ClickItem(form->RadioGroup3, Sine);
            EXPECT_EQ(form->RadioGroup2->ItemIndex(), Rectangular);
            EXPECT_TRUE(form->Core->WindowDirty);
            EXPECT_FALSE(form->RadioGroup1->isEnabled());
            EXPECT_FALSE(form->RadioGroup2->isEnabled());
        }
        if (pass == 3) {
            ClickItem(form->RadioGroup3, AdConverter);
            EXPECT_TRUE(form->RadioGroup1->isEnabled());
            EXPECT_TRUE(form->RadioGroup2->isEnabled());
            ClickItem(form->RadioGroup1, 4);  // 20 kHz
        }
    });
    // The forced rectangular window went to the board before the first test frame.
    EXPECT_EQ(spy::Seen.coefWrites, 3);
    EXPECT_EQ(spy::Seen.starts, std::vector<int>({9, -1, -1, 4, 4}));
    EXPECT_EQ(spy::Seen.inputWrites, 2);
    std::int16_t rectangular[512];
    bool dirty = false;
    MakeWindowTable(Rectangular, rectangular, dirty);
    EXPECT_TRUE(std::equal(rectangular, rectangular + 512, form->Core->CoefficientImage.Window));
    EXPECT_EQ(form->RadioGroup2->ItemIndex(), Rectangular);  // not restored
    EXPECT_EQ(form->StatusBar1->PanelText(2), AdText);
}

TEST_F(RunTest, StopDuringStartUpLetsTheStartUpFinishButRunsNoPass) {
    AttachBoard("xcf");
    toolkit.onProcessMessages = [&] {
        if (toolkit.processCount == 1) form->Button2->click();
    };
    form->Button1->click();
    EXPECT_EQ(toolkit.processCount, StartupPoints);
    EXPECT_EQ(Panels(), QStringList({"Spartan3とXCFが見つかりました", "", AdText, ""}));
    EXPECT_EQ(spy::Seen.coefWrites, 1);
    EXPECT_TRUE(spy::Seen.starts.empty());
    EXPECT_FALSE(form->Core->Running);
    EXPECT_TRUE(form->RadioGroup4->isEnabled());
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
}

TEST_F(RunTest, StartDuringARunChangesNothing) {
    AttachBoard("xcf");
    int pass = 0;
    RunPasses(3, [&] {
        if (++pass != 1) return;
        form->Button1->click();
        EXPECT_TRUE(form->Core->Running);
        EXPECT_FALSE(form->RadioGroup4->isEnabled());
        EXPECT_EQ(GetPortDriverKind(), PortDriverKind::Simulated);
    });
    EXPECT_EQ(spy::Seen.starts.size(), 3u);
    EXPECT_EQ(spy::Seen.coefWrites, 2);
    EXPECT_EQ(form->StatusBar1->PanelText(1), "3");
    EXPECT_TRUE(form->RadioGroup4->isEnabled());
}

// Stop and Start dispatched at one point: the second run goes on nested in the first,
// and the first ends after the pass it was in.
TEST_F(RunTest, StopThenStartAtOnePointRunsASecondRunInside) {
    AttachBoard("xcf");
    toolkit.onProcessMessages = [&] {
        const int point = toolkit.processCount;
        if (point == StartupPoints + 1) {  // the first pass of the outer run
            form->Button2->click();
            form->Button1->click();
            EXPECT_FALSE(form->Core->Running);
            EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
        }
        if (point == 2 * StartupPoints + 3) form->Button2->click();  // inner pass 2
    };
    form->Button1->click();
    EXPECT_EQ(toolkit.processCount, 2 * StartupPoints + 3);
    EXPECT_EQ(spy::Seen.starts.size(), 3u);  // one outer pass, two inner
    EXPECT_EQ(spy::Seen.coefWrites, 2);
    EXPECT_EQ(form->StatusBar1->PanelText(1), "2");
    EXPECT_FALSE(form->Core->Running);
    EXPECT_TRUE(form->RadioGroup4->isEnabled());
    EXPECT_TRUE(toolkit.boxes.empty());
}

TEST_F(RunTest, CloseDuringARunEndsThePassThenTheWindow) {
    AttachBoard("xcf");
    form->show();
    int pass = 0;
    toolkit.onProcessMessages = [&] {
        if (toolkit.processCount <= StartupPoints || ++pass != 2) return;
        form->close();
        EXPECT_FALSE(form->Core->Running);
        EXPECT_EQ(toolkit.sleeps, std::vector<int>({1000}));
        // The window stays until the run has released the port.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(GetPortDriverKind(), PortDriverKind::Simulated);
    };
    form->Button1->click();
    // The pass completed, its rate text included.
    EXPECT_EQ(form->StatusBar1->PanelText(1), "2");
    EXPECT_EQ(form->StatusBar1->PanelText(3), QStringLiteral("1000000.000000 sample/sec"));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    EXPECT_TRUE(form->RadioGroup4->isEnabled());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(toolkit.sleeps, std::vector<int>({1000}));
}

TEST_F(RunTest, PassRateWithEqualReadingsOrNoCounter) {
    AttachBoard("xcf");
    toolkit.counterStep = 0;
    RunPasses(2);
    EXPECT_EQ(form->StatusBar1->PanelText(3), "");  // no rate can be had from equal readings

    toolkit.counterStep = 1000;
    toolkit.frequencyFails = true;  // the same formula with a frequency of -1
    RunPasses(1);
    EXPECT_EQ(form->StatusBar1->PanelText(3), QStringLiteral("-0.001000 sample/sec"));
}

}  // namespace
