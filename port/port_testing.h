// Test-only access to the port module's state.
#pragma once

#include "port/port.h"

// Back to the program-start state: dummy installed, nothing attached, no trace,
// no handles, no Linux device open.
void ResetPortForTest();
// Installs a pair directly (recording back-ends), bypassing OpenPortDriver.
void InstallPortPairForTest(PortReadRoutine read, PortWriteRoutine write);
