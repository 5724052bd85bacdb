// SPDX-License-Identifier: MIT
// The port, the JTAG driver (with every cable's own state) and the board module back at
// their program-start state, lowest layer first: what a fixture does before and after a
// test that reaches the board.
#pragma once

#include "board/board_testing.h"
#include "jtag/jtag_testing.h"
#include "port/port_testing.h"

inline void ResetBoardStackForTest() {
    ResetPortForTest();
    ResetJtagForTest();
    ResetBoardForTest();
}
