// SPDX-License-Identifier: MIT
// A main window on the offscreen platform with the fake toolkit, the port, JTAG and
// board modules at their program-start state, and a simulated board of a chosen model
// on the cable (seen through the spy).
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRadioButton>
#include <QTest>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "board/board.h"
#include "board/board_testing.h"
#include "dsp/dsp_testing.h"
#include "dsp/testframe.h"
#include "fake_toolkit.h"
#include "jtag/jtag_testing.h"
#include "port/port.h"
#include "port/port_testing.h"
#include "sim/sim.h"
#include "sim/transform.h"
#include "tests/app/board_spy.h"
#include "tests/board/board_reset.h"
#include "view/canvas.h"
#include "view/plot.h"

// The board's clock, shared with the board layer's wait bound.
inline sim::SteppedClock* BoardClockNow = nullptr;
inline std::int64_t ReadBoardClock() {
    return BoardClockNow->NowNs();
}

class AppTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetBoardStackForTest();
        ResetRand15ForTest();
        spy::Reset();
        SetToolkit(&toolkit);
        form = std::make_unique<TForm1>();
        toolkit.panels = [this] { return Panels(); };
    }

    void TearDown() override {
        form.reset();
        SetToolkit(nullptr);
        AttachSimulatedPort(nullptr, nullptr);
        sim::SetAttachedBoard(nullptr);
        SetBoardClock(nullptr);
        BoardClockNow = nullptr;
        ResetPortForTest();
    }

    // A board of the model on port 0x378, on a clock that moves 1 us per port access
    // (about a real cable's pace).
    void AttachBoard(const std::string& model, std::int64_t stepNs = 1000) {
        clock = std::make_unique<sim::SteppedClock>(stepNs);
        board = sim::MakeBoard(model, *clock, 0x378);
        ASSERT_NE(board, nullptr) << model;
        sim::SetAttachedBoard(board.get());
        AttachSimulatedPort(spy::Read, spy::Write);
        BoardClockNow = clock.get();
        SetBoardClock(&ReadBoardClock);
    }

    // A user's click on an item, on its round indicator.
    static void ClickItem(TRadioGroup* group, int item) {
        QRadioButton* button = group->Button(item);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }

    QStringList Panels() const {
        QStringList p;
        for (int i = 0; i < 4; ++i) p << form->StatusBar1->PanelText(i);
        return p;
    }

    // Message-processing points of a Start before its first pass: after the port
    // opened, the board was recognised, and the coefficients are in place.
    static constexpr int StartupPoints = 3;

    // Presses Start and clicks Stop at the message processing of pass n.
    void RunPasses(int n, std::function<void()> atEachPass = {}) {
        const int base = toolkit.processCount;
        toolkit.onProcessMessages = [this, base, n, atEachPass] {
            const int point = toolkit.processCount - base;
            if (point <= StartupPoints) return;
            if (atEachPass) atEachPass();
            if (point - StartupPoints == n) form->Button2->click();
        };
        form->Button1->click();
        toolkit.onProcessMessages = {};
    }

    // The column of the highest point of the yellow power trace, the peak bin's x.
    int PowerPeakX() const {
        const QImage& image = form->Image1->Image();
        int bestX = -1, bestY = 1 << 30;
        for (int x = 48; x < 560; ++x) {
            for (int y = 16; y < 528; ++y) {
                if (image.pixelColor(x, y) == QColor(255, 255, 0)) {
                    if (y < bestY) bestY = y, bestX = x;
                    break;
                }
            }
        }
        return bestX;
    }

    using Frame = std::array<std::int16_t, 512>;

    // The frame the plot shows.
    Frame Shown() const {
        Frame f;
        std::copy(std::begin(form->Features->ShownFrame()), std::end(form->Features->ShownFrame()),
                  f.begin());
        return f;
    }

    // What the simulated design returns for frame n of a test source when it holds the
    // window's coefficient image.
    Frame Transformed(int source, std::int32_t n) const {
        std::int16_t input[1024];
        MakeTestFrame(source, form->Core->BitReverse, input, n);
        std::uint16_t in[1024], coef[1024], out[512];
        std::memcpy(in, input, sizeof in);
        std::memcpy(coef, form->Core->CoefficientImage.Words(), sizeof coef);
        sim::TransformFrame(std::span<const std::uint16_t, 1024>(in),
                            std::span<const std::uint16_t, 1024>(coef),
                            std::span<std::uint16_t, 512>(out));
        Frame f;
        std::memcpy(f.data(), out, sizeof out);
        return f;
    }

    FakeToolkit toolkit;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<sim::SteppedClock> clock;
    std::unique_ptr<sim::Board> board;
};
