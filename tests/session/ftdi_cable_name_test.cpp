// SPDX-License-Identifier: MIT
// FTDI cable names: the presets, ftdi://VID:PID and the query, and every way to break them.
#include "session/ftdi_cable_name.h"

#include <gtest/gtest.h>

namespace {

TEST(FtdiCableNameTest, Parsed) {
    struct Case {
        const char* text;
        const char* preset;
        // When a name gives ids, preset stays empty; a bare preset such as ftdi leaves both ids at
        // zero.
        std::uint16_t vendor, product;
        const char* serial;
        int channel;
        std::uint32_t tck;
        std::uint16_t value, direction;
    };
    const Case cases[] = {
        {"ftdi", "ftdi", 0, 0, "", 0, 0, 0x0008, 0x000B},
        {"digilent_hs2", "digilent_hs2", 0x0403, 0x6014, "", 0, 0, 0x00E8, 0x60EB},
        {"ft4232?interface=B", "ft4232", 0x0403, 0x6011, "", 1, 0, 0x0008, 0x000B},
        {"ftdi://0403:6010?serial=210249A0B1C2&interface=B&tck=10000000", "", 0x0403, 0x6010,
         "210249A0B1C2", 1, 10'000'000, 0x0008, 0x000B},
        {"ftdi://403:6014?tck=30000000&serial=x", "", 0x0403, 0x6014, "x", 0, 30'000'000, 0x0008,
         0x000B},
        {"ftdi?serial=FT1", "ftdi", 0, 0, "FT1", 0, 0, 0x0008, 0x000B},
    };
    for (const Case& c : cases) {
        FtdiCableName name;
        std::string error;
        // ASSERT ends the test at the first text that fails to parse, since its fields would mean
        // nothing then; the parser's error text is printed with it.
        ASSERT_EQ(ParseFtdiCableName(c.text, name, error), FtdiNameParse::Parsed)
            << c.text << ": " << error;
        EXPECT_EQ(name.preset, c.preset) << c.text;
        EXPECT_EQ(name.target.vendorId, c.vendor) << c.text;
        EXPECT_EQ(name.target.productId, c.product) << c.text;
        EXPECT_EQ(name.target.serial, c.serial) << c.text;
        EXPECT_EQ(name.target.channel, c.channel) << c.text;
        // A TCK above the design's ceiling parses; the cable refuses it with its message.
        EXPECT_EQ(name.tckHz, c.tck) << c.text;
        EXPECT_EQ(name.layout.value, c.value) << c.text;
        EXPECT_EQ(name.layout.direction, c.direction) << c.text;
    }
}

// Text that is not an FTDI name at all, including ftdi2 and the empty string, gives NotFtdi. Text
// that starts as one but breaks the syntax gives Malformed: a five-digit id, a vendor of 0000,
// tck=999, a key given twice, or a query that ends in & or ?.
TEST(FtdiCableNameTest, NotFtdiOrMalformed) {
    struct Case {
        const char* text;
        FtdiNameParse result;
        // A fragment the error text must contain; it is looked at only for Malformed results.
        const char* inError;
    };
    const Case cases[] = {
        {"xvc://127.0.0.1", FtdiNameParse::NotFtdi, ""},
        {"ftdi2", FtdiNameParse::NotFtdi, ""},
        {"", FtdiNameParse::NotFtdi, ""},
        {"ftdi://", FtdiNameParse::Malformed, "VID:PID"},
        {"ftdi://0403", FtdiNameParse::Malformed, "VID:PID"},
        {"ftdi://0403:", FtdiNameParse::Malformed, "VID:PID"},
        {"ftdi://0403:6010x", FtdiNameParse::Malformed, "VID:PID"},
        {"ftdi://10403:6010", FtdiNameParse::Malformed, "VID:PID"},
        {"ftdi://0000:6010", FtdiNameParse::Malformed, "VID:PID"},
        {"ftdi://0403:6010?", FtdiNameParse::Malformed, "nothing after"},
        {"ftdi://0403:6010?interface=E", FtdiNameParse::Malformed, "interface"},
        {"ftdi://0403:6010?interface=", FtdiNameParse::Malformed, "KEY=VALUE"},
        {"ftdi://0403:6010?tck=fast", FtdiNameParse::Malformed, "tck"},
        {"ftdi://0403:6010?tck=999", FtdiNameParse::Malformed, "tck"},
        {"ftdi://0403:6010?tck=-1", FtdiNameParse::Malformed, "tck"},
        {"ftdi://0403:6010?speed=1", FtdiNameParse::Malformed, "unknown key"},
        {"ftdi://0403:6010?serial=a&serial=b", FtdiNameParse::Malformed, "twice"},
        {"digilent_hs2?serial=a&", FtdiNameParse::Malformed, "nothing after"},
        {"ftdi?serial", FtdiNameParse::Malformed, "KEY=VALUE"},
    };
    for (const Case& c : cases) {
        FtdiCableName name;
        // A marker preset, so the check at the end of the loop shows that neither NotFtdi nor
        // Malformed writes into the name it was given.
        name.preset = "untouched";
        std::string error;
        EXPECT_EQ(ParseFtdiCableName(c.text, name, error), c.result) << c.text;
        if (c.result == FtdiNameParse::Malformed) {
            EXPECT_NE(error.find(c.inError), std::string::npos) << c.text << ": " << error;
        }
        EXPECT_EQ(name.preset, "untouched") << c.text;
    }
}

}  // namespace
