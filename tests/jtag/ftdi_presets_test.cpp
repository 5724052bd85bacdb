// SPDX-License-Identifier: MIT
// The FTDI presets: each layout drives the JTAG pins as the cable needs them, and the
// shipped udev rule covers exactly the presets' USB ids.
#include "jtag/ftdi_presets.h"

#include <gtest/gtest.h>

#include <fstream>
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
    // The four hex digits after KEY==" on the line, or -1 when the line has none.
    const auto field = [](const std::string& line, const std::string& key) {
        const std::size_t at = line.find(key + "==\"");
        if (at == std::string::npos) return -1;
        const std::string digits = line.substr(at + key.size() + 3, 4);
        if (digits.size() != 4 || digits.find_first_not_of("0123456789abcdef") != std::string::npos)
            return -1;
        return std::stoi(digits, nullptr, 16);
    };
    std::set<std::pair<int, int>> inRule;
    std::string line;
    while (std::getline(file, line)) {
        if (line.starts_with('#')) continue;
        const int vendor = field(line, "ATTRS{idVendor}");
        const int product = field(line, "ATTRS{idProduct}");
        if (vendor < 0 || product < 0) continue;
        EXPECT_NE(line.find("GROUP=\"plugdev\""), std::string::npos) << line;
        inRule.insert({vendor, product});
    }
    std::set<std::pair<int, int>> inPresets;
    for (const FtdiPreset& p : FtdiPresets()) inPresets.insert({p.vendorId, p.productId});
    EXPECT_EQ(inRule, inPresets);
}

}  // namespace
