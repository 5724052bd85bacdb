// Shared by the port module's own files: installing a pair and the dummy.
#pragma once

#include "port/port.h"

// Installs a back-end pair together with the kind that names it.
void InstallPortBackend(PortDriverKind kind, PortReadRoutine read, PortWriteRoutine write);
// The logging dummy, kind None: the state before the first open and after a close.
void InstallDummyPort();
