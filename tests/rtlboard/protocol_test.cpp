// SPDX-License-Identifier: MIT
// The USER1 register protocol of the Verilog design, word for word against the
// simulated board's design model: every command word goes to both, and every captured
// status word must agree.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fpga/rtlboard/rtl_board.h"
#include "sim/fft_design.h"
#include "sim/sim.h"
#include "tests/rtlboard/rtl_host.h"

namespace {

using rtlboard::RtlBoard;
using rtltest::RtlHost;

// Sends each word to the RTL and to sim's FftDesign and compares the captures.
class BothDesigns {
  public:
    explicit BothDesigns(bool withXcf = true, int clocksPerTck = rtlboard::kDefaultClocksPerTck)
        : board_(withXcf, clocksPerTck), host_(board_), model_(clock_) {
        // The RTL does not stream yet: the model's design before streaming, where bit 22
        // of a command does nothing.
        model_.SetStreams(false);
        host_.Reset();
        host_.SelectUser1();
    }

    void Send(std::uint32_t word) {
        const std::uint32_t rtl = host_.Word(word);
        const std::uint32_t expected = model_.Capture();
        model_.Update(word & sim::kUser1Mask);
        ++count_;
        if (rtl != expected && mismatches_++ < 5) {
            ADD_FAILURE() << "word " << count_ << " (0x" << std::hex << word << "): RTL captured 0x"
                          << rtl << ", the model 0x" << expected;
        }
    }
    void SendAll(const std::vector<std::uint32_t>& words) {
        for (std::uint32_t w : words) Send(w);
    }

  private:
    RtlBoard board_;
    RtlHost host_;
    sim::InstantClock clock_;
    sim::FftDesign model_;
    int count_ = 0;
    int mismatches_ = 0;
};

constexpr std::uint32_t SetAddress(int mem, int addr) {
    return 0x100000u + static_cast<std::uint32_t>((mem & 3) << 16) +
           static_cast<std::uint32_t>(addr & 0x3FF);
}
constexpr std::uint32_t kRead = 0x40000;
constexpr std::uint32_t Write(std::uint32_t w) {
    return 0x80000u + (w & 0xFFFF);
}

TEST(RtlProtocolTest, BlocksInEveryMemoryWrapAndMirrorAsTheModelDoes) {
    struct Case {
        const char* name;
        int mem;
        int writes;  // from address 1000, so the counter wraps past 1023
    };
    for (const Case& c :
         {Case{"MEM_INPUT", sim::MEM_INPUT, 100}, Case{"MEM_OUTPUT", sim::MEM_OUTPUT, 100},
          Case{"select 2", sim::MEM_NONE, 40}, Case{"MEM_COEF", sim::MEM_COEF, 100}}) {
        SCOPED_TRACE(c.name);
        BothDesigns both;
        std::vector<std::uint32_t> words{SetAddress(c.mem, 1000)};
        for (int i = 0; i < c.writes; ++i) words.push_back(Write(0x8000u + 977u * i));
        // Back over the same range, then the 512-word mirror of MEM_OUTPUT.
        words.push_back(SetAddress(c.mem, 1000));
        for (int i = 0; i < c.writes + 2; ++i) words.push_back(kRead);
        words.push_back(SetAddress(c.mem, 1000 - 512));
        for (int i = 0; i < 40; ++i) words.push_back(kRead);
        both.SendAll(words);
    }
}

TEST(RtlProtocolTest, HighestCommandBitWinsAndOtherBitsAreIgnored) {
    BothDesigns both;
    both.SendAll({
        SetAddress(sim::MEM_COEF, 5),
        0x1C1234,  // set address (bit 20) over write and read: MEM_INPUT 0x234
        0x0C4321,  // write (bit 19) over read
        0x3C0007,  // bit 21 without start is no command; set address wins
        0x400000,  // bits 22 and 21 alone: nothing
        0x200000,
        0x040000 | 0x3FFFF,  // read with junk in the payload
        SetAddress(sim::MEM_INPUT, 0x234),
        kRead,
        kRead,
        0,
    });
}

TEST(RtlProtocolTest, RandomCommandStreamMatchesTheModel) {
    std::mt19937 rng(16);
    std::vector<std::uint32_t> words;
    for (int i = 0; i < 3000; ++i) {
        const std::uint32_t payload = rng() & 0x3FFFF;
        switch (rng() % 8) {
            case 0:
                words.push_back(0x100000 | payload);
                break;
            case 1:
            case 2:
            case 3:
                words.push_back(0x080000 | payload);
                break;
            case 4:
            case 5:
                words.push_back(0x040000 | payload);
                break;
            case 6:
                words.push_back(payload & 0xFFFF);  // a status read
                break;
            default:
                words.push_back((rng() & 0x600000) | 0x1C0000 | payload);  // several bits
                break;
        }
    }
    BothDesigns both;
    both.SendAll(words);
}

TEST(RtlProtocolTest, SlowestDesignClockAndShortChainGiveTheSameCaptures) {
    BothDesigns both(false, rtlboard::kMinClocksPerTck);
    std::vector<std::uint32_t> words{SetAddress(sim::MEM_COEF, 0)};
    for (int i = 0; i < 64; ++i) words.push_back(Write(0xFFFFu - 1021u * i));
    words.push_back(SetAddress(sim::MEM_COEF, 0));
    for (int i = 0; i < 64; ++i) words.push_back(kRead);
    both.SendAll(words);
}

}  // namespace
