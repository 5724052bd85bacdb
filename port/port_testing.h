// SPDX-License-Identifier: MIT
// Test-only access to the port module's state.
#pragma once

#include "port/port.h"

class WinPortOs;
class LinuxPortOs;

// Back to the program-start state: dummy installed, nothing attached, no trace,
// no handles, no Linux device open. Unlike a real start, OpenPortDriver then tries
// no operating-system back-end (tests never reach a real port): it installs the
// attached pair or stays on the dummy, until a test hands it a scripted system below.
void ResetPortForTest();
// Installs a pair directly (recording back-ends), bypassing OpenPortDriver. The kind
// reads Simulated, as any pair other than the dummy is a working back-end.
void InstallPortPairForTest(PortReadRoutine read, PortWriteRoutine write);

// OpenPortDriver runs the Windows selection (or the Linux order) against this scripted
// system in place of the real one; null switches the systems off again. The object
// must live until ResetPortForTest or the last ClosePortDriver.
void UseWindowsPortOsForTest(WinPortOs* os);
void UseLinuxPortOsForTest(LinuxPortOs* os);  // Linux builds only
