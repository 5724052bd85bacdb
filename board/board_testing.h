// SPDX-License-Identifier: MIT
// Test-only access to the board module's state.
#pragma once

// Back to the program-start state: IrLength 14, DrLength 25, default clock, no bulk
// path.
void ResetBoardForTest();
