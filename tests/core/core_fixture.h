// SPDX-License-Identifier: MIT
// A window core over the fake window, with the port, JTAG and board modules at their
// program-start state and, on request, a simulated board on the printer port.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "board/board_testing.h"
#include "core/window_core.h"
#include "jtag/jtag_testing.h"
#include "port/port.h"
#include "port/port_testing.h"
#include "sim/sim.h"
#include "tests/core/fake_window.h"

class CoreTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetPortForTest();
        ResetJtagForTest();
        ResetBoardForTest();
        core = std::make_unique<WindowCore>(window);
        core->FormCreate();
    }
    void TearDown() override {
        core.reset();
        AttachSimulatedPort(nullptr, nullptr);
        sim::SetAttachedBoard(nullptr);
        ResetPortForTest();
    }

    void AttachBoard(const std::string& model, std::uint16_t base = 0x378) {
        board = sim::MakeBoard(model, clock, base);
        ASSERT_NE(board, nullptr) << model;
        sim::SetAttachedBoard(board.get());
        AttachSimulatedPort(sim::AttachedRead, sim::AttachedWrite);
    }

    // Message-processing points of a Start before its first pass: after the port
    // opened, the board was recognised, and the coefficients are in place.
    static constexpr int StartupPoints = 3;

    // Presses Start; atPass(n) runs at the message processing of pass n of this run,
    // which is stopped at pass n.
    void RunPasses(int n, std::function<void(int)> atPass = {}) {
        const int base = window.processCount;
        window.onProcessMessages = [this, base, n, atPass] {
            const int pass = window.processCount - base - StartupPoints;
            if (pass <= 0) return;
            if (atPass) atPass(pass);
            if (pass == n) core->Button2Click();
        };
        core->Button1Click();
        window.onProcessMessages = {};
    }

    FakeWindow window;
    std::unique_ptr<WindowCore> core;
    sim::InstantClock clock;
    std::unique_ptr<sim::Board> board;
};
