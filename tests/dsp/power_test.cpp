// SPDX-License-Identifier: MIT
#include "dsp/power.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PowerTest, BinPowerIsExactForEveryPairOfWords) {
    EXPECT_EQ(BinPower(0, 0), 0.0);
    EXPECT_EQ(BinPower(1, 0), std::ldexp(1.0, -30));
    EXPECT_EQ(BinPower(-32768, 0), 1.0);
    EXPECT_EQ(BinPower(-32768, -32768), 2.0);
    // 32767^2 + 32767^2 = 2147352578 needs 31 bits: exact in a double.
    EXPECT_EQ(BinPower(32767, -32767), 2147352578.0 / 1073741824.0);
}

TEST(PowerTest, PowerDbIsTenLogTenRoundedOnceAndMinusInfinityForNoPower) {
    EXPECT_EQ(PowerDb(1.0), 0.0);
    EXPECT_EQ(PowerDb(0.01), -20.0);
    EXPECT_EQ(PowerDb(1e-10), -100.0);
    EXPECT_TRUE(std::isinf(PowerDb(0.0)) && PowerDb(0.0) < 0);
    // The smallest power of a bin, one LSB: -90.309 dB.
    EXPECT_NEAR(PowerDb(BinPower(1, 0)), -90.30899869919435, 1e-13);
}

}  // namespace
