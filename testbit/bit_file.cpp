// SPDX-License-Identifier: MIT
#include "testbit/bit_file.h"

namespace testbit {
namespace {

// Packet headers (Spartan-3 configuration guide, XAPP452: type 1 and type 2 packet
// header tables): type in bits 31..29, opcode in 28..27 (10 write), register address in
// 26..13 and word count in 10..0 (type 1), or word count in 26..0 (type 2).
std::uint32_t Type1Write(std::uint32_t reg, std::uint32_t count) {
    return 0x30000000u | (reg << 13) | count;
}
std::uint32_t Type2Write(std::uint32_t count) {
    return 0x50000000u | count;
}
constexpr std::uint32_t kNoop = 0x20000000u;  // type 1, opcode 00, no words

// Registers and commands (XAPP452's register and command tables).
enum Reg : std::uint32_t {
    CRC = 0,
    FAR = 1,
    FDRI = 2,
    CMD = 4,
    CTL = 5,
    MASK = 6,
    COR = 9,
    FLR = 11,
    IDCODE = 14
};
enum Cmd : std::uint32_t { WCFG = 1, LFRM = 3, START = 5, RCRC = 7, DESYNC = 13 };

struct Part {
    const char* name;  // as the .bit header names it
    std::uint32_t idcode;
    std::uint32_t frameWords;
    std::uint32_t frames;  // including the pad frame
    std::size_t totalWords;
};
// XC3S200: 615 frames of 53 words and the pad frame, 1,047,616 bits in all;
// XC3S400: 69-word frames, 1,699,136 bits.
constexpr Part kXc3s200 = {"3s200ft256", 0x01414093u, 53, 616, 1047616 / 32};
constexpr Part kXc3s400 = {"3s400ft256", 0x0141C093u, 69, 727, 1699136 / 32};

// COR (XAPP452's configuration option register table): GWE_cycle 6, GTS_cycle 5,
// LCK_cycle and Match_cycle NoWait, DONE_cycle 4, StartupClk in bits 16..15.
std::uint32_t CorValue(StartupClock clock) {
    const std::uint32_t gwe = 6 - 1, gts = 5 - 1, lck = 7, match = 7, done = 4 - 1;
    const std::uint32_t clk = clock == StartupClock::Jtag ? 2 : 0;
    return gwe | (gts << 3) | (lck << 6) | (match << 9) | (done << 12) | (clk << 15);
}

// CRC-16, x^16 + x^15 + x^2 + 1, kept bit-reversed: the 32 data bits and then the 5
// register address bits of every register write, least significant first.
class Crc {
  public:
    void Add(std::uint32_t reg, std::uint32_t value) {
        for (int i = 0; i < 32; ++i) Bit((value >> i) & 1);
        for (int i = 0; i < 5; ++i) Bit((reg >> i) & 1);
    }
    std::uint16_t Value() const { return r_; }
    void Reset() { r_ = 0; }

  private:
    void Bit(std::uint32_t b) {
        const bool feedback = ((r_ ^ b) & 1) != 0;
        r_ = static_cast<std::uint16_t>(r_ >> 1);
        if (feedback) r_ ^= 0xA001;
    }
    std::uint16_t r_ = 0;
};

class Writer {
  public:
    void Raw(std::uint32_t w) { words.push_back(w); }
    void Write(std::uint32_t reg, std::uint32_t value) {
        Raw(Type1Write(reg, 1));
        Raw(value);
        if (reg == CMD && value == RCRC) {
            crc.Reset();
        } else {
            crc.Add(reg, value);
        }
    }
    void CheckCrc(std::uint32_t flip) {
        Raw(Type1Write(CRC, 1));
        Raw(crc.Value() ^ flip);
        crc.Reset();
    }
    std::vector<std::uint32_t> words;
    Crc crc;
};

std::vector<std::uint8_t> WholeBitstream(const BitOptions& options) {
    const Part& part = options.flaw == Flaw::WrongDevice ? kXc3s400 : kXc3s200;
    Writer w;
    w.Raw(0xFFFFFFFFu);  // dummy word
    w.Raw(0xAA995566u);  // sync word
    w.Write(CMD, RCRC);
    w.Write(FLR, part.frameWords - 1);
    w.Write(COR, CorValue(options.startup));
    w.Write(IDCODE, part.idcode);
    w.Write(MASK, 0);
    w.Write(FAR, 0);
    w.Write(CMD, WCFG);
    const std::uint32_t frameData = part.frameWords * part.frames;
    w.Raw(Type1Write(FDRI, 0));
    w.Raw(Type2Write(frameData));
    std::uint8_t name[8] = {};
    for (std::size_t i = 0; i < options.design.size() && i < 8; ++i) {
        name[i] = static_cast<std::uint8_t>(options.design[i]);
    }
    std::uint32_t seed = 0x9E3779B9u;
    for (char c : options.design) seed = seed * 31 + static_cast<std::uint8_t>(c);
    for (std::uint32_t i = 0; i < frameData; ++i) {
        std::uint32_t v;
        if (i < 2) {
            v = (std::uint32_t{name[4 * i]} << 24) | (std::uint32_t{name[4 * i + 1]} << 16) |
                (std::uint32_t{name[4 * i + 2]} << 8) | name[4 * i + 3];
        } else {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            v = seed;
        }
        w.words.push_back(v);
        w.crc.Add(FDRI, v);
    }
    w.CheckCrc(options.flaw == Flaw::BadCrc ? 1 : 0);
    w.Write(CMD, LFRM);
    w.Write(CMD, START);
    w.Write(CTL, 0);
    w.CheckCrc(0);
    w.Write(CMD, DESYNC);
    while (w.words.size() < part.totalWords) w.Raw(kNoop);

    std::vector<std::uint8_t> bytes;
    bytes.reserve(w.words.size() * 4);
    for (std::uint32_t v : w.words) {
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<std::uint8_t>(v >> s));
    }
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> MakeBitstream(const BitOptions& options) {
    std::vector<std::uint8_t> data = WholeBitstream(options);
    if (options.flaw == Flaw::Cut) data.resize(data.size() / 2);
    return data;
}

std::vector<std::uint8_t> MakeBitFile(const BitOptions& options) {
    const Part& part = options.flaw == Flaw::WrongDevice ? kXc3s400 : kXc3s200;
    const std::vector<std::uint8_t> data = MakeBitstream(options);
    const std::uint32_t announced = static_cast<std::uint32_t>(WholeBitstream(options).size());

    // The header: a 9-byte field of fixed bytes with its length, the length 1 and the key
    // 'a', then keyed fields with 16-bit big-endian lengths; 'e' has a 32-bit length.
    std::vector<std::uint8_t> out = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F,
                                     0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
    auto field = [&out](char key, const std::string& text, bool withKey) {
        if (withKey) out.push_back(static_cast<std::uint8_t>(key));
        const std::size_t n = text.size() + 1;
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    };
    field('a', options.design + ";UserID=0xFFFFFFFF", true);
    field('b', part.name, true);
    field('c', "2026/12/15", true);
    field('d', "12:00:00", true);
    out.push_back('e');
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(announced >> s));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

}  // namespace testbit
