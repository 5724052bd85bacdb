// SPDX-License-Identifier: MIT
// The FTDI presets: each layout drives the JTAG pins as the cable needs them, and the
// shipped udev rule covers exactly the presets' USB ids.
#include "jtag/ftdi_presets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>

namespace {

TEST(FtdiPresetsTest, EveryLayoutDrivesTheJtagPins) {
    for (const FtdiPreset& p : FtdiPresets()) {
        // TCK, TDI and TMS outputs, TDO an input; TCK starts low and TMS high.
        EXPECT_EQ(p.direction & 0x0F, 0x0B) << p.name;
        EXPECT_EQ(p.value & 0x0F, 0x08) << p.name;
        // Nothing driven that the layout leaves an input.
        EXPECT_EQ(p.value & ~p.direction, 0) << p.name;
        ASSERT_TRUE(FindFtdiPreset(p.name).has_value());
        EXPECT_EQ(FindFtdiPreset(p.name)->productId, p.productId);
    }
    for (const char* name :
         {"ft2232", "ft232h", "ft4232", "digilent_hs1", "digilent_hs2", "digilent_hs3"})
        EXPECT_TRUE(FindFtdiPreset(name).has_value()) << name;
    EXPECT_FALSE(FindFtdiPreset("digilent_hs4").has_value());
    EXPECT_FALSE(FindFtdiPreset("").has_value());
}

TEST(FtdiPresetsTest, UdevRuleCoversThePresetIds) {
    std::ifstream file(LAMERO_SOURCE_DIR "/packaging/udev/60-lamero-ftdi.rules");
    ASSERT_TRUE(file) << "the udev rule file is missing";
    const std::regex rule(
        R"re(ATTRS\{idVendor\}=="([0-9a-f]{4})", ATTRS\{idProduct\}=="([0-9a-f]{4})")re");
    std::set<std::pair<int, int>> inRule;
    std::string line;
    while (std::getline(file, line)) {
        if (line.starts_with('#')) continue;
        std::smatch m;
        if (!std::regex_search(line, m, rule)) continue;
        EXPECT_NE(line.find("GROUP=\"plugdev\""), std::string::npos) << line;
        inRule.insert({std::stoi(m[1], nullptr, 16), std::stoi(m[2], nullptr, 16)});
    }
    std::set<std::pair<int, int>> inPresets;
    for (const FtdiPreset& p : FtdiPresets()) inPresets.insert({p.vendorId, p.productId});
    EXPECT_EQ(inRule, inPresets);
}

}  // namespace
