// SPDX-License-Identifier: MIT
// Shared set-up for the board tests: program-start state of port, jtag and board, a
// recording back-end whose TDO reads can be scripted per bit, and the decoded scans.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/board.h"
#include "board/board_testing.h"
#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "port/port_testing.h"
#include "tests/board/board_reset.h"
#include "tests/jtag/recording_port.h"
#include "tests/jtag/tap_decoder.h"

class RecordingBoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetBoardStackForTest();
        recording::Install();
        SelectParallelPort(0x378);
        TapGoIdle();
        recording::Log.clear();
    }
    void TearDown() override { ResetBoardStackForTest(); }

    // The next n TDO reads give the bits of value, bit 0 first.
    static void ScriptCapture(std::uint64_t value, int n) {
        for (int i = 0; i < n; ++i) recording::Status.push_back((value >> i) & 1 ? 0x10 : 0x00);
    }

    // The scans made since SetUp, as the devices on the chain saw them.
    static std::vector<tapdecode::Scan> Scans() {
        tapdecode::Decoder d;
        d.Write(0x10);
        d.Write(0x12);  // SetUp left the TAP in Run-Test/Idle
        d.Write(0x10);
        for (std::uint8_t w : recording::Writes()) d.Write(w);
        EXPECT_EQ(d.state(), tapdecode::State::Idle);
        return d.scans();
    }
};
