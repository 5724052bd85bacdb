// Test-only access to the JTAG driver's module state.
#pragma once

#include <cstdint>

// Back to the program-start state (DataPort 0, OutputShadow 0, LastTdi -1,
// TapIdle false, PortOpened false).
void ResetJtagForTest();
std::uint8_t OutputShadowForTest();
bool TapIdleForTest();
