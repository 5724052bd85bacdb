// SPDX-License-Identifier: MIT
// Detection failures, the wrong printer port, a design that never finishes, and
// exceptions escaping handlers.
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <stdexcept>

#include "app_fixture.h"

namespace {

struct DetectCase {
    const char* model;
    const char* text;
    const char* caption;
    const char* panel0;
};
void PrintTo(const DetectCase& c, std::ostream* os) {
    *os << c.model;
}

class DetectionFailureTest : public AppTest, public testing::WithParamInterface<DetectCase> {};

TEST_P(DetectionFailureTest, EndsTheStartWithNothingWritten) {
    const DetectCase& c = GetParam();
    AttachBoard(c.model);
    form->Button1->click();

    // A blank FPGA or another design: the offer to configure it (declined) follows.
    const std::string model = c.model;
    ASSERT_EQ(toolkit.boxes.size(), model == "blank" || model == "otherdesign" ? 2u : 1u);
    EXPECT_EQ(toolkit.boxes[0].kind, ShownBox::Box);
    EXPECT_EQ(toolkit.boxes[0].text, QString::fromUtf8(c.text));
    EXPECT_EQ(toolkit.boxes[0].caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(Panels(), QStringList({QString::fromUtf8(c.panel0), "",
                                     "パラレルポートをオープンしました", ""}));
    EXPECT_EQ(toolkit.processCount, 1);
    EXPECT_EQ(spy::Seen.coefWrites, 0);
    EXPECT_TRUE(spy::Seen.starts.empty());
    EXPECT_FALSE(form->Core->CoefficientsLoaded);
    EXPECT_FALSE(form->Core->Running);
    EXPECT_TRUE(form->RadioGroup4->isEnabled());
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
}

INSTANTIATE_TEST_SUITE_P(
    , DetectionFailureTest,
    testing::Values(DetectCase{"blank", "FPGAのコンフィギュレーションを行ってください",
                               "FPGAがブランクです", "FPGAがコンフィギュレーションされていません"},
                    DetectCase{"otherdesign", "FPGAが正しく動作していません", "エラー",
                               "FPGAが正しく動作していません"},
                    DetectCase{"empty", "ターゲットボードの配線と電源を確認してください",
                               "デバイスが見つかりません", "デバイスが見つかりません"},
                    DetectCase{"tdo-low", "対応していないデバイスの接続です", "エラー",
                               "デバイスが見つかりません"}),
    [](const testing::TestParamInfo<DetectCase>& info) {
        std::string name = info.param.model;
        std::erase(name, '-');
        return name;
    });

using FailureTest = AppTest;

TEST_F(FailureTest, PortBase0x278WhileTheBoardHangsOn0x378) {
    AttachBoard("xcf");
    ClickItem(form->RadioGroup4, 1);
    form->Button1->click();
    EXPECT_EQ(spy::Seen.lastDataPort, 0x278);
    // Nothing answers at 0x278: the status register reads all ones.
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].text,
              QStringLiteral("ターゲットボードの配線と電源を確認してください"));
    EXPECT_FALSE(form->Core->Running);
    EXPECT_TRUE(form->RadioGroup4->isEnabled());
}

// Whatever level TDI had on the other port, the cable has to drive the board's TDI
// afresh: back on 0x378 the same board is found.
TEST_F(FailureTest, BoardFoundAgainAfterTryingAnotherPort) {
    AttachBoard("xcf");
    ClickItem(form->RadioGroup4, 1);
    form->Button1->click();
    ASSERT_EQ(toolkit.boxes.size(), 1u);

    ClickItem(form->RadioGroup4, 0);
    RunPasses(1);
    ASSERT_EQ(toolkit.boxes.size(), 1u) << toolkit.boxes.back().text.toStdString();
    EXPECT_EQ(form->StatusBar1->PanelText(1), "1");
}

TEST_F(FailureTest, DesignThatNeverFinishesEndsTheRun) {
    // 100 us per port access, so the 2 s bound passes after some 20000 accesses.
    AttachBoard("hang", 100'000);
    bool stoppedByUs = false;
    toolkit.onProcessMessages = [&] {
        // The loop must end on its own; stop it here only to keep a failure short.
        if (toolkit.processCount > StartupPoints + 2)
            stoppedByUs = true, form->Core->Running = false;
    };
    form->Button1->click();
    EXPECT_FALSE(stoppedByUs);

    const QString text = QStringLiteral("FPGAからFFT完了の応答がありません");
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].text, text);
    EXPECT_EQ(toolkit.boxes[0].caption, QStringLiteral("エラー"));
    EXPECT_EQ(toolkit.boxes[0].panels.value(2), text);
    EXPECT_EQ(Panels(), QStringList({"Spartan3とXCFが見つかりました", "", text, ""}));
    EXPECT_EQ(spy::Seen.outputReads, 0);
    EXPECT_FALSE(form->Core->Running);
    EXPECT_TRUE(form->RadioGroup4->isEnabled());
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
}

TEST_F(FailureTest, BoardLostDuringARunEndsItWithNothingPlottedOrCounted) {
    AttachBoard("unplug:2");  // the third transform finds the cable pulled
    QImage lastPlot;
    RunPasses(6, [&] {
        if (toolkit.processCount == StartupPoints + 2) lastPlot = form->Image1->Image();
    });

    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].kind, ShownBox::Box);
    EXPECT_EQ(toolkit.boxes[0].text,
              QStringLiteral("ターゲットボードの配線と電源を確認してください"));
    EXPECT_EQ(toolkit.boxes[0].caption, QStringLiteral("デバイスが見つかりません"));
    // Box first, then the status text, as the detection reports.
    EXPECT_EQ(toolkit.boxes[0].panels.value(0), "Spartan3とXCFが見つかりました");
    EXPECT_EQ(form->StatusBar1->PanelText(0), "デバイスが見つかりません");
    EXPECT_EQ(form->StatusBar1->PanelText(1), "2");
    EXPECT_EQ(spy::Seen.outputReads, 2);
    EXPECT_EQ(form->Image1->Image(), lastPlot);
    EXPECT_FALSE(form->Core->Running);
    EXPECT_TRUE(form->RadioGroup4->isEnabled());
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
}

// Nine passes through every rate and then a test waveform on each model: a board that
// answers runs until Stop, every other one ends the Start or the run with its box.
TEST_F(FailureTest, OnlyABoardThatStopsAnsweringIsStopped) {
    struct Case {
        std::string model;
        int frames;       // frames counted when the run ended
        const char* box;  // the box shown, or null
    };
    const char* const lost = "ターゲットボードの配線と電源を確認してください";
    std::vector<Case> cases;
    for (const sim::ModelInfo& m : sim::Models()) {
        Case c{m.name, 9, nullptr};
        if (m.name == "blank") c = {m.name, 0, "FPGAのコンフィギュレーションを行ってください"};
        if (m.name == "otherdesign") c = {m.name, 0, "FPGAが正しく動作していません"};
        if (m.name == "empty") c = {m.name, 0, lost};
        if (m.name == "tdo-low") c = {m.name, 0, "対応していないデバイスの接続です"};
        if (m.name == "hang") c = {m.name, 0, "FPGAからFFT完了の応答がありません"};
        if (m.name == "unplug") c = {m.name, 5, lost};
        cases.push_back(c);
    }
    cases.push_back({"unplug:9", 9, nullptr});
    ASSERT_EQ(cases.size(), 10u) << "a new model needs its expected outcome here";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        TearDown();
        toolkit = FakeToolkit();
        SetUp();
        AttachBoard(c.model, c.model == "hang" ? 100'000 : 1000);
        int pass = 0;
        RunPasses(9, [&] {
            ++pass;
            if (pass <= 7) ClickItem(form->RadioGroup1, pass - 1);  // 1 kHz .. 100 kHz
            if (pass == 8) ClickItem(form->RadioGroup3, Sine);
        });
        if (c.box == nullptr) {
            EXPECT_TRUE(toolkit.boxes.empty()) << toolkit.boxes[0].text.toStdString();
        } else {
            // A blank FPGA or another design: the offer to configure it follows the box.
            const bool offered = c.model == "blank" || c.model == "otherdesign";
            ASSERT_EQ(toolkit.boxes.size(), offered ? 2u : 1u);
            EXPECT_EQ(toolkit.boxes[0].text, QString::fromUtf8(c.box));
            if (offered) {
                EXPECT_EQ(toolkit.boxes[1].kind, ShownBox::YesNo);
                EXPECT_EQ(toolkit.boxes[1].text,
                          QString::fromUtf8("今すぐFPGAのコンフィギュレーションを行いますか？"));
            }
        }
        EXPECT_EQ(form->StatusBar1->PanelText(1), c.frames ? QString::number(c.frames) : "");
        EXPECT_EQ(spy::Seen.outputReads, c.frames);
        EXPECT_FALSE(form->Core->Running);
    }
}

TEST_F(FailureTest, ExceptionInStartReleasesEverythingBeforeTheErrorBox) {
    AttachBoard("xcf");
    struct Seen {
        bool running, portGroupEnabled;
        PortDriverKind kind;
    } atBox{true, false, PortDriverKind::Simulated};
    toolkit.onBox = [&] {
        atBox = {form->Core->Running, form->RadioGroup4->isEnabled(), GetPortDriverKind()};
    };
    toolkit.onProcessMessages = [&] {
        if (toolkit.processCount == StartupPoints + 2) throw std::runtime_error("pass failed");
    };
    // Through the application's dispatch, as a mouse click arrives.
    QTest::mouseClick(form->Button1, Qt::LeftButton);

    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].kind, ShownBox::Exception);
    EXPECT_EQ(toolkit.boxes[0].text, QStringLiteral("pass failed."));
    EXPECT_EQ(toolkit.boxes[0].caption, QStringLiteral("ラメロ制御プログラム"));
    EXPECT_FALSE(atBox.running);
    EXPECT_TRUE(atBox.portGroupEnabled);
    EXPECT_EQ(atBox.kind, PortDriverKind::None);

    // The next Start runs normally.
    toolkit.onProcessMessages = {};
    RunPasses(1);
    EXPECT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(form->StatusBar1->PanelText(1), "1");
}

TEST_F(FailureTest, ExceptionInANestedHandlerLeavesTheRunGoing) {
    AttachBoard("xcf");
    auto* faulty = new QPushButton(form.get());
    QObject::connect(faulty, &QPushButton::clicked, [] { throw 42; });
    form->show();
    int pass = 0;
    RunPasses(3, [&] {
        if (++pass == 1) QTest::mouseClick(faulty, Qt::LeftButton);
    });
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].kind, ShownBox::Exception);
    EXPECT_EQ(toolkit.boxes[0].text, "");  // not a std::exception: an empty message
    EXPECT_EQ(toolkit.boxes[0].panels.value(1), "1");
    EXPECT_EQ(form->StatusBar1->PanelText(1), "3");
}

}  // namespace
