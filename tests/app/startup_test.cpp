// SPDX-License-Identifier: MIT
// The window as it comes up, and the option groups that act at once.
#include <QFontInfo>
#include <QRadioButton>
#include <QTest>

#include "app_fixture.h"
#include "dsp/tables.h"
#include "jtag/jtag.h"

namespace {

using StartupTest = AppTest;

TEST_F(StartupTest, LayoutCaptionsAndSelections) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ラメロ制御プログラム Version1.1"));
    EXPECT_EQ(form->size(), QSize(755, 590));
    EXPECT_EQ(form->minimumSize(), QSize(755, 590));
    EXPECT_EQ(form->maximumSize(), QSize(755, 590));

    struct Placed {
        QWidget* widget;
        QRect rect;
    };
    const Placed placed[] = {
        {form->Image1, {8, 8, 600, 550}},         {form->RadioGroup1, {616, 8, 129, 137}},
        {form->Button1, {616, 152, 57, 25}},      {form->Button2, {680, 152, 57, 25}},
        {form->RadioGroup2, {616, 184, 129, 81}}, {form->RadioGroup3, {616, 272, 129, 169}},
        {form->RadioGroup4, {616, 448, 129, 65}}, {form->StaticText1, {616, 520, 129, 36}},
        {form->StatusBar1, {0, 571, 755, 19}},
    };
    for (const Placed& p : placed) {
        EXPECT_EQ(p.widget->geometry(), p.rect) << p.widget->objectName().toStdString();
        EXPECT_TRUE(p.widget->isEnabled()) << p.widget->objectName().toStdString();
    }

    EXPECT_EQ(form->Button1->text(), "Start");
    EXPECT_EQ(form->Button2->text(), "Stop");
    struct Group {
        TRadioGroup* group;
        QString title;
        QStringList items;
        int selected;
    };
    const Group groups[] = {
        {form->RadioGroup1,
         "サンプリング周波数",
         {"1kHz", "2kHz", "5kHz", "10kHz", "20kHz", "50kHz", "100kHz"},
         3},
        {form->RadioGroup2, "窓関数", {"方形窓", "ハニング窓", "ハミング窓", "ガウス窓"}, 1},
        {form->RadioGroup3,
         "変換対象",
         {"AD変換値", "正弦波", "PWM", "三角波", "AM変調", "FM変調", "ノイズ"},
         0},
        {form->RadioGroup4, "プリンタポート", {"0x378", "0x278", "0x3BC"}, 0},
    };
    for (const Group& g : groups) {
        EXPECT_EQ(g.group->title(), g.title);
        EXPECT_EQ(g.group->items(), g.items);
        EXPECT_EQ(g.group->ItemIndex(), g.selected);
        for (int i = 0; i < g.items.size(); ++i) {
            EXPECT_EQ(g.group->Button(i)->text(), g.items[i]);
            EXPECT_EQ(g.group->Button(i)->isChecked(), i == g.selected) << i;
        }
        // One column, top to bottom in item order, inside the frame.
        for (int i = 1; i < g.items.size(); ++i)
            EXPECT_GT(g.group->Button(i)->y(), g.group->Button(i - 1)->y());
        EXPECT_LE(g.group->Button(g.items.size() - 1)->geometry().bottom(), g.group->height());
    }
}

TEST_F(StartupTest, FontsTabOrderAndStatusPanels) {
    EXPECT_EQ(form->font().families().value(0), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(form->font().pixelSize(), 12);
    EXPECT_EQ(form->RadioGroup1->font().pixelSize(), 12);
    EXPECT_EQ(form->StaticText1->font().pixelSize(), 27);
    EXPECT_EQ(form->StaticText1->frameShadow(), QFrame::Sunken);
    // Some font that has the Japanese glyphs is found for the captions.
    EXPECT_TRUE(QFontMetrics(form->font()).inFont(QChar(0x30E9)));  // ラ

    // Panels 200, 50, 300 and the rest of the 755-pixel bar.
    ASSERT_EQ(form->StatusBar1->PanelCount(), 4);
    const int lefts[] = {0, 200, 250, 550};
    const int widths[] = {200, 50, 300, 205};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(form->StatusBar1->PanelGeometry(i).left(), lefts[i]) << i;
        EXPECT_EQ(form->StatusBar1->PanelGeometry(i).width(), widths[i]) << i;
    }

    // Tab order: Start, the sampling group, Stop, window, source, port (the static
    // text between them takes no focus).
    QList<QWidget*> order;
    QWidget* w = form->Button1;
    for (int guard = 0; guard < 64 && order.size() < 6; ++guard, w = w->nextInFocusChain()) {
        if (w->focusPolicy() == Qt::NoFocus) continue;
        QWidget* owner = qobject_cast<TRadioGroup*>(w->parentWidget()) ? w->parentWidget() : w;
        if (order.isEmpty() || order.back() != owner) order << owner;
    }
    EXPECT_EQ(order, (QList<QWidget*>{form->Button1, form->RadioGroup1, form->Button2,
                                      form->RadioGroup2, form->RadioGroup3, form->RadioGroup4}));
}

TEST_F(StartupTest, StateAfterStartUp) {
    EXPECT_EQ(Panels(), QStringList({"FPGA基板を接続してください", "", "", ""}));
    EXPECT_TRUE(form->StaticText1->text().isEmpty());
    EXPECT_EQ(form->Core->SampleRate, 10000);
    EXPECT_FALSE(form->Core->Running);
    EXPECT_FALSE(form->Core->WindowDirty);
    EXPECT_FALSE(form->Core->CoefficientsLoaded);

    std::int32_t bitReverse[512];
    MakeBitReverseTable(bitReverse);
    std::int16_t twiddle[512];
    MakeTwiddleTable(twiddle);
    EXPECT_TRUE(std::equal(bitReverse, bitReverse + 512, form->Core->BitReverse));
    EXPECT_TRUE(std::equal(twiddle, twiddle + 512, form->Core->CoefficientImage.Twiddle));
    // No window handler ran: the window table waits for the first Start.
    for (std::int16_t w : form->Core->CoefficientImage.Window) ASSERT_EQ(w, 0);

    // The empty axes for 10 kHz are on the image; nothing touched the port.
    Canvas expected;
    DrawAxes(expected, 10000);
    EXPECT_EQ(form->Image1->Image(), CanvasImage(expected));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    EXPECT_TRUE(toolkit.boxes.empty());
}

TEST_F(StartupTest, SamplingFrequencyFollowsTheGroupAndRepaintsTheAxes) {
    const int rates[] = {1000, 2000, 5000, 10000, 20000, 50000, 100000};
    for (int i : {6, 0, 4, 3}) {
        // The user's click, as the mouse gives it.
        ClickItem(form->RadioGroup1, i);
        EXPECT_EQ(form->RadioGroup1->ItemIndex(), i);
        EXPECT_EQ(form->Core->SampleRate, rates[i]);
        Canvas expected;
        DrawAxes(expected, rates[i]);
        EXPECT_EQ(form->Image1->Image(), CanvasImage(expected)) << rates[i];
    }
}

TEST_F(StartupTest, SelectingTheCurrentItemRunsNothing) {
    // A mark on the image shows whether the axes were repainted.
    Canvas& canvas = form->Image1->Canvas();
    canvas.SetBrushColor(Color{255, 0, 0});
    canvas.FillRect(100, 100, 110, 110);
    const QImage marked = form->Image1->Image();

    ClickItem(form->RadioGroup1, 3);
    form->RadioGroup1->SetItemIndex(3);
    ClickItem(form->RadioGroup2, 1);
    form->RadioGroup2->SetItemIndex(1);
    EXPECT_EQ(form->Image1->Image(), marked);
    EXPECT_FALSE(form->Core->WindowDirty);
    for (std::int16_t w : form->Core->CoefficientImage.Window) ASSERT_EQ(w, 0);
    EXPECT_EQ(form->RadioGroup2->ItemIndex(), 1);
    EXPECT_TRUE(form->RadioGroup2->Button(1)->isChecked());
}

TEST_F(StartupTest, WindowChoiceRebuildsTheTableAndMarksItDirty) {
    for (int kind : {Gaussian, Rectangular, Hamming, Hanning}) {
        form->Core->WindowDirty = false;
        ClickItem(form->RadioGroup2, kind);
        std::int16_t expected[512];
        bool dirty = false;
        MakeWindowTable(kind, expected, dirty);
        EXPECT_TRUE(std::equal(expected, expected + 512, form->Core->CoefficientImage.Window))
            << kind;
        EXPECT_TRUE(form->Core->WindowDirty) << kind;
    }
}

TEST_F(StartupTest, WrittenSelectionRunsTheHandlerNestedInTheWrite) {
    // The window group's handler rebuilds the table and marks it dirty: its mark shows
    // whether it ran by the time the write returned.
    std::int16_t gauss[512];
    bool dirty = false;
    MakeWindowTable(Gaussian, gauss, dirty);
    form->RadioGroup2->SetItemIndex(3);
    EXPECT_TRUE(form->Core->WindowDirty);
    EXPECT_TRUE(std::equal(gauss, gauss + 512, form->Core->CoefficientImage.Window));
    EXPECT_EQ(form->RadioGroup2->ItemIndex(), 3);
    EXPECT_TRUE(form->RadioGroup2->Button(3)->isChecked());
    EXPECT_FALSE(form->RadioGroup2->Button(1)->isChecked());
    form->Core->WindowDirty = false;
    form->RadioGroup2->SetItemIndex(3);
    EXPECT_FALSE(form->Core->WindowDirty);

    // A disabled group ignores the user.
    form->RadioGroup2->setEnabled(false);
    ClickItem(form->RadioGroup2, 0);
    EXPECT_EQ(form->RadioGroup2->ItemIndex(), 3);
    EXPECT_FALSE(form->Core->WindowDirty);
}

std::vector<std::uint16_t> Written;
void RecordWrite(std::uint16_t port, std::uint8_t) {
    Written.push_back(port);
}
std::uint8_t ReadNothing(std::uint16_t) {
    return 0;
}

TEST_F(StartupTest, PrinterPortGroupSelectsThePortAtOnce) {
    InstallPortPairForTest(ReadNothing, RecordWrite);
    const std::uint16_t bases[] = {0x378, 0x278, 0x3BC};
    for (int i : {1, 2, 0}) {
        ClickItem(form->RadioGroup4, i);
        Written.clear();
        SetTms(1);
        ASSERT_FALSE(Written.empty());
        EXPECT_EQ(Written.back(), bases[i]) << i;
    }
}

TEST_F(StartupTest, MouseMoveShowsTheFrequencyUnderThePointer) {
    form->show();
    QTest::mouseMove(form->Image1, QPoint(48 + 512, 100));  // just outside the plot area
    EXPECT_EQ(form->StaticText1->text(), "");
    QTest::mouseMove(form->Image1, QPoint(48 + 256, 100));
    EXPECT_EQ(form->StaticText1->text(),
              QString::fromStdString(FrequencyReadout(48 + 256, 100, 10000)));
    EXPECT_EQ(form->StaticText1->text(), "2500Hz");
    QTest::mouseMove(form->Image1, QPoint(20, 100));
    EXPECT_EQ(form->StaticText1->text(), "");
}

TEST_F(StartupTest, ClosingWhileIdleIsGrantedWithoutWaiting) {
    form->show();
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(toolkit.sleeps.empty());
}

}  // namespace

namespace {

// The keyboard in the option groups, as the classic radio group has it: Tab enters a
// group at its selected item, so Space there changes nothing; the arrows move the
// selection within the group and run its handler.
TEST_F(StartupTest, KeyboardEntersAGroupAtItsSelectionAndArrowsMoveIt) {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Button1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->RadioGroup1->Button(3));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 3);
    EXPECT_EQ(form->Core->SampleRate, 10000);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 4);
    EXPECT_EQ(form->Core->SampleRate, 20000);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 2);
    EXPECT_EQ(form->Core->SampleRate, 5000);

    // On to Stop and the window group, which is entered at Hanning; back again lands on
    // the sampling group's new selection.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->Button2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->RadioGroup2->Button(Hanning));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->RadioGroup1->Button(2));

    // A disabled group is no stop: with a test source the sampling group is passed over.
    ClickItem(form->RadioGroup3, Sine);
    form->Button1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->Button2);
}

}  // namespace
