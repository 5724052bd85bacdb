// The .bit container of the test bitstreams: the header fields that loaders read (part
// name, data length) and what each flaw does to them. What the data holds is checked by
// the simulated FPGA (tests/sim/configuration_test.cpp).
#include "testbit/bit_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct Parsed {
    std::map<char, std::string> fields;  // a..d, text without the terminating zero
    std::uint32_t length = 0;            // field e
    std::vector<std::uint8_t> data;      // what follows field e
};

// Reads the header as a loader does: a length-prefixed first field, a 16-bit length of
// 1 and the key 'a', then keyed fields with 16-bit lengths up to 'e' with 32 bits.
Parsed Parse(const std::vector<std::uint8_t>& file) {
    Parsed p;
    std::size_t at = 0;
    auto u16 = [&] {
        const std::size_t v = (std::size_t{file.at(at)} << 8) | file.at(at + 1);
        at += 2;
        return v;
    };
    at += u16();
    EXPECT_EQ(u16(), 1u);
    while (true) {
        const char key = static_cast<char>(file.at(at++));
        if (key == 'e') {
            for (int i = 0; i < 4; ++i) p.length = (p.length << 8) | file.at(at++);
            break;
        }
        const std::size_t n = u16();
        EXPECT_GT(n, 0u);
        EXPECT_EQ(file.at(at + n - 1), 0) << key;
        p.fields[key] = std::string(file.begin() + at, file.begin() + at + n - 1);
        at += n;
    }
    p.data.assign(file.begin() + at, file.end());
    return p;
}

TEST(BitFile, HeaderFieldsAndLengthForEachFlaw) {
    struct Case {
        testbit::Flaw flaw;
        const char* part;
        std::size_t dataBytes;
    };
    for (const Case& c : {Case{testbit::Flaw::None, "3s200ft256", testbit::kXc3s200Bytes},
                          Case{testbit::Flaw::BadCrc, "3s200ft256", testbit::kXc3s200Bytes},
                          Case{testbit::Flaw::WrongDevice, "3s400ft256", 1699136 / 8},
                          Case{testbit::Flaw::Cut, "3s200ft256", testbit::kXc3s200Bytes / 2}}) {
        testbit::BitOptions options;
        options.design = "blinky";
        options.flaw = c.flaw;
        const Parsed p = Parse(testbit::MakeBitFile(options));
        SCOPED_TRACE(c.part);
        EXPECT_EQ(p.fields.at('a').substr(0, 7), "blinky;");
        EXPECT_EQ(p.fields.at('b'), c.part);
        EXPECT_EQ(p.fields.count('c') + p.fields.count('d'), 2u);
        EXPECT_EQ(p.data.size(), c.dataBytes);
        // The header always announces the whole stream; a cut file has less.
        EXPECT_EQ(p.length, c.flaw == testbit::Flaw::Cut ? 2 * c.dataBytes : c.dataBytes);
        EXPECT_EQ(p.data, testbit::MakeBitstream(options));
        const std::vector<std::uint8_t> start = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66};
        EXPECT_TRUE(std::equal(start.begin(), start.end(), p.data.begin()));
    }
}

}  // namespace
