// SPDX-License-Identifier: MIT
// The LAMERO_FTDI_* variables of one test, cleared before and after it.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace mpsse_test {

#ifdef _WIN32
// The C runtime's environment, which it passes on to the process's.
inline void setenv(const char* name, const char* value, int) {
    _putenv_s(name, value);
}
inline void unsetenv(const char* name) {
    _putenv_s(name, "");
}
#endif

inline void ClearFtdiEnvironment() {
    for (const char* name :
         {"LAMERO_FTDI_BOARD", "LAMERO_FTDI_CHIP", "LAMERO_FTDI_VIDPID", "LAMERO_FTDI_SERIAL",
          "LAMERO_FTDI_DESCRIPTION", "LAMERO_FTDI_MANUFACTURER", "LAMERO_FTDI_FAULT",
          "LAMERO_FTDI_CLOCK", "LAMERO_FTDI_LATENCY", "LAMERO_FTDI_STATS", "LAMERO_FTDI_TRACE"}) {
        unsetenv(name);
    }
}

class FtdiEnvironment {
  public:
    FtdiEnvironment(std::initializer_list<std::pair<const char*, const char*>> vars) {
        ClearFtdiEnvironment();
        for (const auto& [name, value] : vars) setenv(name, value, 1);
    }
    ~FtdiEnvironment() { ClearFtdiEnvironment(); }
};

}  // namespace mpsse_test
