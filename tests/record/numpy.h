// SPDX-License-Identifier: MIT
// Runs a Python snippet with NumPy imported as np and returns what it printed. A
// missing interpreter or NumPy fails the test: scripts/setup installs python3-numpy.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

inline std::string RunNumpy(const std::string& code) {
    const std::string command =
        std::string(LAMERO_PYTHON) + " -c \"import numpy as np; " + code + "\" 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << LAMERO_PYTHON;
        return {};
    }
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << command << "\n" << out;
    return out;
}
