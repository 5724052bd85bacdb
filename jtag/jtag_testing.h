// SPDX-License-Identifier: MIT
// Test-only access to the JTAG driver's module state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Back to the program-start state (DataPort 0, OutputShadow 0, LastTdi -1,
// TapIdle false, PortOpened false, no cable stop check, no test host names).
void ResetJtagForTest();
std::uint8_t OutputShadowForTest();
bool TapIdleForTest();
// The network cable resolves name to these numeric addresses, in this order, in place
// of the system's resolver; an empty list forgets the name.
void SetHostAddressesForTest(const std::string& name, std::vector<std::string> addresses);
