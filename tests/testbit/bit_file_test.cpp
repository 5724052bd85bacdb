// SPDX-License-Identifier: MIT
// The .bit container of the test bitstreams: the header fields that loaders read (part
// name, data length) and what each flaw does to them. What the data holds is checked by
// the simulated FPGA (tests/sim/configuration_test.cpp).
#include "testbit/bit_file.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// What a configuration packet reader finds in the data, from the configuration guide's
// packet formats: type 1 headers (001, opcode in bits 28-27, register in 26-13, count in
// 10-0) and type 2 (010, count in 26-0) for the register before.
struct Stream {
    std::map<std::uint32_t, std::uint32_t> last;  // each register's last written word
    std::size_t frameWords = 0;                   // words written to FDRI
    std::string mark;                             // the first frame's first 8 bytes
    bool desyncThenNoops = false;                 // DESYNC, then only NOOPs to the end
};

Stream ReadPackets(const std::vector<std::uint8_t>& data) {
    Stream s;
    const auto word = [&](std::size_t i) {
        return (std::uint32_t{data.at(4 * i)} << 24) | (std::uint32_t{data.at(4 * i + 1)} << 16) |
               (std::uint32_t{data.at(4 * i + 2)} << 8) | data.at(4 * i + 3);
    };
    const std::size_t words = data.size() / 4;
    std::size_t i = 0;
    while (i < words && word(i) != 0xAA995566u) ++i;
    std::uint32_t reg = 0;
    for (++i; i < words;) {
        const std::uint32_t header = word(i++);
        const std::uint32_t type = header >> 29;
        if (type == 1) reg = (header >> 13) & 0x3FFF;
        const std::size_t count = type == 1 ? header & 0x7FF : header & 0x7FFFFFF;
        if (type != 1 && type != 2) return s;
        if (((header >> 27) & 3) != 2 || count == 0) continue;  // a NOOP, or FDRI's type 1
        if (reg == 2) {
            s.frameWords = count;
            for (std::size_t b = 0; b < 8; ++b)
                s.mark.push_back(static_cast<char>(data.at(4 * i + b)));
        }
        s.last[reg] = word(i + count - 1);
        i += count;
        if (reg == 4 && s.last[4] == 13) {
            bool noops = true;
            for (; i < words; ++i) noops = noops && word(i) == 0x20000000u;
            s.desyncThenNoops = noops;
        }
    }
    return s;
}

TEST(BitFile, HeaderFieldsAndLengthForEachFlaw) {
    // IDCODEs and frame data (frames of 53 or 69 words, with the pad frame) from the
    // data sheet and the configuration guide.
    struct Case {
        testbit::Flaw flaw;
        const char* part;
        std::size_t dataBytes;
        std::uint32_t idcode;
        std::size_t frameWords;
    };
    for (const Case& c :
         {Case{testbit::Flaw::None, "3s200ft256", testbit::kXc3s200Bytes, 0x01414093, 53 * 616},
          Case{testbit::Flaw::BadCrc, "3s200ft256", testbit::kXc3s200Bytes, 0x01414093, 53 * 616},
          Case{testbit::Flaw::WrongDevice, "3s400ft256", 1699136 / 8, 0x0141C093, 69 * 727},
          Case{testbit::Flaw::Cut, "3s200ft256", testbit::kXc3s200Bytes / 2, 0, 0}}) {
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
        if (c.flaw == testbit::Flaw::Cut) {
            // The first half of the whole file's data.
            options.flaw = testbit::Flaw::None;
            const Parsed whole = Parse(testbit::MakeBitFile(options));
            EXPECT_TRUE(std::equal(p.data.begin(), p.data.end(), whole.data.begin()));
        } else {
            Stream s = ReadPackets(p.data);
            EXPECT_EQ(s.last[14], c.idcode);  // IDCODE
            EXPECT_EQ(s.frameWords, c.frameWords);
            EXPECT_EQ(s.mark, std::string("blinky\0\0", 8));
            EXPECT_EQ((s.last[9] >> 15) & 3, 2u) << "StartUpClk:JtagClk in COR";
            EXPECT_TRUE(s.desyncThenNoops);
        }
        const std::vector<std::uint8_t> start = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66};
        EXPECT_TRUE(std::equal(start.begin(), start.end(), p.data.begin()));
    }
}

}  // namespace
