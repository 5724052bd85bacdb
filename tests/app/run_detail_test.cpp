// SPDX-License-Identifier: MIT
// Details of a run that a mistake could change unseen: the table of rates and codes, the
// interval a pass rate is timed over, the repaint after a plot, the noise generator
// across runs, and the read-out at every rate.
#include <QPaintEvent>
#include <QRadioButton>
#include <QTest>

#include "app_fixture.h"

namespace {

using RunDetailTest = AppTest;

TEST_F(RunDetailTest, EveryRateGivesItsRateAndItsCode) {
    struct Item {
        int rate;  // Hz
        int code;  // the A/D's rate code: 100 kHz / rate - 1
    };
    const Item items[7] = {{1000, 99}, {2000, 49}, {5000, 19}, {10000, 9},
                           {20000, 4}, {50000, 1}, {100000, 0}};
    AttachBoard("xcf");
    std::vector<int> rates;
    int pass = 0;
    // The selection made at a pass acts from the next one; the first pass runs at 10 kHz.
    RunPasses(8, [&] {
        if (pass < 7) ClickItem(form->RadioGroup1, pass);
        rates.push_back(form->Core->SampleRate);
        ++pass;
    });
    std::vector<int> codes{9}, expectedRates;
    for (const Item& item : items) codes.push_back(item.code), expectedRates.push_back(item.rate);
    expectedRates.push_back(100000);
    EXPECT_EQ(spy::Seen.starts, codes);
    EXPECT_EQ(rates, expectedRates);
}

// The interval runs from before the coefficient write to after the message processing:
// time spent there counts against the pass rate.
TEST_F(RunDetailTest, PassRateIsTimedOverThePlotAndTheMessageProcessing) {
    AttachBoard("xcf");
    QStringList panel3;
    RunPasses(2, [&] {
        toolkit.counterNow += 999'000;  // 1 ms of message processing
        panel3 << form->StatusBar1->PanelText(3);
    });
    // Each pass: 1000 counts between the readings plus the 999000 of the messages.
    EXPECT_EQ(panel3.value(1), QStringLiteral("1000.000000 sample/sec"));
    EXPECT_EQ(form->StatusBar1->PanelText(3), QStringLiteral("1000.000000 sample/sec"));
}

// The window shows the new frame: the widget repaints the plot area after each pass.
TEST_F(RunDetailTest, PlotRepaintsTheImageWidget) {
    struct PaintLog : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } log;
    AttachBoard("xcf");
    form->show();
    QApplication::processEvents();
    form->Image1->installEventFilter(&log);
    RunPasses(1, [&] { log.painted = QRegion(); });  // what the pass itself asked for
    // The pass's repaint is dispatched at its own message processing, so look at the
    // second run's pass: its request lands at the first point after the plot.
    log.painted = QRegion();
    RunPasses(1);
    EXPECT_TRUE(log.painted.contains(ToQRect(PlotRepaintRect)))
        << log.painted.boundingRect().width();
}

// The noise generator is the program's, not the run's: a second run goes on with the
// numbers where the first one left them.
TEST_F(RunDetailTest, NoiseGoesOnAcrossStopAndStart) {
    AttachBoard("xcf");
    ClickItem(form->RadioGroup3, Noise);
    RunPasses(1);
    const QImage first = form->Image1->Image();
    RunPasses(1);
    const QImage secondRun = form->Image1->Image();
    EXPECT_NE(secondRun, first);

    // One run of two passes from the program's start gives the same second frame.
    TearDown();
    toolkit = FakeToolkit();
    SetUp();
    AttachBoard("xcf");
    ClickItem(form->RadioGroup3, Noise);
    RunPasses(2);
    EXPECT_EQ(form->Image1->Image(), secondRun);
}

TEST_F(RunDetailTest, ReadOutFollowsEveryRate) {
    form->show();
    // A quarter of the way along the axis: an eighth of the sampling rate.
    const char* const atQuarter[7] = {"125Hz",  "250Hz",  "625Hz",  "1250Hz",
                                      "2500Hz", "6250Hz", "12500Hz"};
    for (int item = 0; item < 7; ++item) {
        ClickItem(form->RadioGroup1, item);
        QTest::mouseMove(form->Image1, QPoint(48 + 300, 100));  // a move, whatever came before
        QTest::mouseMove(form->Image1, QPoint(48 + 128, 100));
        EXPECT_EQ(form->StaticText1->text(), QString::fromLatin1(atQuarter[item])) << item;
    }
}

}  // namespace
