// Test-only access to the signal tables' module state.
#pragma once

// The Rand15 state as at program start.
void ResetRand15ForTest();
