// SPDX-License-Identifier: MIT
// PortRead and PortWrite as inline functions, for the JTAG driver's bit loop: a JTAG
// scan is a long run of single-byte accesses, and each saves a call this way. They
// behave exactly as PortRead and PortWrite: the same installed routine, and the same
// trace echo (the active pair is the tracing pair while SetPortTrace is on).
#pragma once

#include "port/port.h"

namespace port_detail {
// Set only by port.cpp, whenever the back-end or the trace setting changes.
extern PortReadRoutine ActiveRead;
extern PortWriteRoutine ActiveWrite;
}  // namespace port_detail

inline std::uint8_t PortReadInline(std::uint16_t port) {
    return port_detail::ActiveRead(port);
}

inline void PortWriteInline(std::uint16_t port, std::uint8_t value) {
    port_detail::ActiveWrite(port, value);
}
