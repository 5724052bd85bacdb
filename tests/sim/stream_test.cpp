// SPDX-License-Identifier: MIT
// The FFT design's streaming mode, driven from the pins with the host's format
// (board/bulk.h): frames equal to the passes', a tone that runs on across frames, a host
// held back that gets its lost frames counted, and what ends a stream. Time moves only
// when a test advances the stepped clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "board/bulk.h"
#include "sim/port_board.h"
#include "tests/sim/bulk_host.h"
#include "tests/sim/cable.h"
#include "tests/sim/coef_image.h"

namespace {

using Words = std::vector<std::uint16_t>;

constexpr int kCoef = 3, kOutput = 1;
constexpr std::int64_t kFrameNs100k = 512 * 10'000;  // a frame at 100 kHz
constexpr std::int64_t kTransformNs = 100'000;

struct RingFrame {
    std::uint32_t seq;
    std::uint16_t tag;
    Words bins;
};

// What one ring scan brought back.
struct RingRead {
    std::uint32_t ack = 0;
    int readable = 0;
    bool streaming = false;
    std::uint32_t dropped = 0;
    std::uint16_t tag = 0;
    std::vector<RingFrame> frames;
};

struct Bench {
    explicit Bench(sim::Clock& c) : board(sim::MakeBoard("xcf", c)), cable(*board) {
        cable.GoIdle();
        bulk.SelectUser2();
        bulk.Write(kCoef, 0, simtest::CoefImage(simtest::Win::Hanning));
    }
    sim::FftDesign& Design() { return *dynamic_cast<sim::PortBoard&>(*board).Fft(); }

    void Command(std::uint32_t word) {
        user1.SelectUser1();
        user1.Word(word);
    }
    // A ring scan asking for up to `want` frames; keepBits > 0 cuts it after that many bits.
    RingRead Ring(int want, int keepBits = 0) {
        bulk.SelectUser2();
        const int words = RingScanWords(want);
        simtest::Bits bits = bulk.ReadBits(RingHeader(want), words);
        if (keepBits > 0) bits.resize(static_cast<std::size_t>(keepBits));
        const simtest::BulkScan scan = bulk.Scan(bits, words);
        RingRead r;
        r.ack = scan.ack;
        r.readable = static_cast<int>(scan.words[0] & RING_READABLE_MASK);
        r.streaming = (scan.words[0] & RING_STREAMING) != 0;
        r.dropped = scan.words[1] | std::uint32_t{scan.words[2]} << 16;
        r.tag = scan.words[3];
        const int sent = std::min(r.readable, want);
        for (int f = 0; f < sent; ++f) {
            const auto at = scan.words.begin() + RING_STATE_WORDS + f * RING_FRAME_WORDS;
            r.frames.push_back({at[0] | std::uint32_t{at[1]} << 16, at[2],
                                Words(at + RING_FRAME_HEAD_WORDS, at + RING_FRAME_WORDS)});
        }
        return r;
    }

    std::unique_ptr<sim::Board> board;
    simtest::Cable cable;
    simtest::User1Host user1{cable, true};
    simtest::BasicBulkHost<simtest::Cable> bulk{cable, true};
};

std::vector<std::uint32_t> Seqs(const RingRead& r) {
    std::vector<std::uint32_t> v;
    for (const RingFrame& f : r.frames) v.push_back(f.seq);
    return v;
}

TEST(Stream, FramesEqualThePassesFramesOfTheSameSamples) {
    // On the instant clock a pass's A/D frame starts where the one before ended, so three
    // passes take the same samples as the first three frames of a stream.
    for (int code : {0, 9}) {
        SCOPED_TRACE(code);
        sim::InstantClock clock;
        Bench passes(clock), stream(clock);
        std::vector<Words> expected;
        for (int n = 0; n < 3; ++n) {
            passes.user1.Start(code);
            ASSERT_GT(passes.user1.WaitDone(), 0);
            passes.bulk.SelectUser2();
            expected.push_back(passes.bulk.Read(kOutput, 0, 512).words);
        }
        stream.Command(StreamStartWord(code, 0x5A));
        const std::uint16_t tag = static_cast<std::uint16_t>(code | 0x5A00);
        for (int n = 0; n < 3; ++n) {
            const RingRead r = stream.Ring(2);
            EXPECT_EQ(r.ack, BULK_ACK_ACCEPTED | RingHeader(2) >> BULK_CHECK_SHIFT);
            EXPECT_TRUE(r.streaming);
            EXPECT_EQ(r.tag, tag);
            ASSERT_EQ(r.frames.size(), 1u);
            EXPECT_EQ(r.frames[0].seq, static_cast<std::uint32_t>(n));
            EXPECT_EQ(r.frames[0].tag, tag);
            EXPECT_EQ(r.frames[0].bins, expected[static_cast<std::size_t>(n)]) << n;
        }
    }
}

TEST(Stream, AToneRunsOnFromFrameToFrame) {
    // The 1250 Hz tone at 100 kHz: 6.4 cycles a frame, so without a gap its phase in bin 6
    // moves on by 0.4 of a cycle from one frame to the next. One sample missing or twice
    // taken would shift it by 0.0785 rad.
    sim::SteppedClock clock(0);
    Bench b(clock);
    b.Command(StreamStartWord(0, 1));
    std::vector<RingFrame> frames;
    clock.Advance(kTransformNs);
    // Read one frame at a time, then two at once, then three.
    for (int batch : {1, 1, 2, 3}) {
        clock.Advance(batch * kFrameNs100k);
        const RingRead r = b.Ring(RING_FRAMES);
        ASSERT_EQ(static_cast<int>(r.frames.size()), batch);
        frames.insert(frames.end(), r.frames.begin(), r.frames.end());
    }
    const double step = 2 * std::numbers::pi * 0.4;
    for (std::size_t n = 0; n < frames.size(); ++n) {
        ASSERT_EQ(frames[n].seq, n);
        if (n == 0) continue;
        auto bin6 = [](const Words& bins) {
            return std::complex<double>(static_cast<std::int16_t>(bins[12]),
                                        static_cast<std::int16_t>(bins[13]));
        };
        const double turned = std::arg(bin6(frames[n].bins) / bin6(frames[n - 1].bins));
        EXPECT_NEAR(std::remainder(turned - step, 2 * std::numbers::pi), 0.0, 0.01) << n;
    }
}

TEST(Stream, AHeldBackHostGetsEveryLostFrameCountedThenPicksUp) {
    sim::SteppedClock clock(0);
    Bench b(clock);
    b.Command(StreamStartWord(0, 0));
    clock.Advance(kFrameNs100k + kTransformNs);
    EXPECT_EQ(Seqs(b.Ring(RING_FRAMES)), std::vector<std::uint32_t>{0});
    // Held back for 12 frames: frames 1..4 fill the ring, 5..12 find it full.
    clock.Advance(12 * kFrameNs100k);
    RingRead r = b.Ring(RING_FRAMES);
    EXPECT_EQ(Seqs(r), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(r.dropped, 8u);
    // The host's own count from the gap in the sequence equals the design's counter.
    std::uint32_t last = 4, gaps = 0;
    for (int k = 0; k < 5; ++k) {
        clock.Advance(kFrameNs100k);
        r = b.Ring(RING_FRAMES);
        ASSERT_EQ(r.frames.size(), 1u);
        gaps += r.frames[0].seq - last - 1;
        last = r.frames[0].seq;
    }
    EXPECT_EQ(gaps, 8u);
    EXPECT_EQ(r.dropped, gaps);
    EXPECT_EQ(last, 17u);
    EXPECT_TRUE(r.streaming);
}

TEST(Stream, AScanTakesOnlyTheFramesItShiftedOutWhole) {
    sim::SteppedClock clock(0);
    Bench b(clock);
    b.Command(StreamStartWord(0, 0));
    clock.Advance(4 * kFrameNs100k + kTransformNs);
    // Two of four asked for: the other two stay, oldest first.
    RingRead r = b.Ring(2);
    EXPECT_EQ(r.readable, 4);
    EXPECT_EQ(Seqs(r), (std::vector<std::uint32_t>{0, 1}));
    // A scan cut one bit before the end of its second frame takes only the first.
    const int cut = BulkReadWordPosition(RingScanWords(2), b.bulk.Lead()) - 1;
    EXPECT_EQ(b.Ring(2, cut).readable, 2);
    EXPECT_EQ(Seqs(b.Ring(RING_FRAMES)), std::vector<std::uint32_t>{3});
    // Asking for none reads the state alone.
    clock.Advance(kFrameNs100k);
    r = b.Ring(0);
    EXPECT_EQ(r.readable, 1);
    EXPECT_EQ(Seqs(b.Ring(1)), std::vector<std::uint32_t>{4});
}

TEST(Stream, EndsOnCommandAndWhenWindowRateOrSourceChanges) {
    struct Case {
        const char* name;
        void (*act)(Bench&);
        bool restarted;  // a new stream runs, from sequence 0
    };
    const Case cases[] = {
        {"stop", [](Bench& b) { b.Command(STREAM_STOP_WORD); }, false},
        {"a window word written through USER1",
         [](Bench& b) {
             b.user1.SelectUser1();
             b.user1.SetAddress(kCoef, 600);
             b.user1.Word(0x80000 + 0x1234);
         },
         false},
        {"a window written through USER2",
         [](Bench& b) {
             b.bulk.SelectUser2();
             b.bulk.Write(kCoef, 0, simtest::CoefImage(simtest::Win::Rectangular));
         },
         false},
        {"a pass on a test frame", [](Bench& b) { b.user1.Start(-1); }, false},
        {"another rate", [](Bench& b) { b.Command(StreamStartWord(1, 0)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SteppedClock clock(0);
        Bench b(clock);
        b.Command(StreamStartWord(0, 0));
        // Frames 0 and 1 readable, frame 2 in the engine.
        clock.Advance(3 * kFrameNs100k + kTransformNs / 2);
        c.act(b);
        clock.Advance(10 * kFrameNs100k);
        const RingRead r = b.Ring(RING_FRAMES);
        EXPECT_EQ(r.streaming, c.restarted);
        if (c.restarted) {
            EXPECT_EQ(r.tag, 1);
            EXPECT_EQ(Seqs(r), (std::vector<std::uint32_t>{0, 1, 2, 3}));
        } else {
            // What was readable stays; the frame in the engine and all after it are gone.
            EXPECT_EQ(Seqs(r), (std::vector<std::uint32_t>{0, 1}));
            EXPECT_EQ(r.dropped, 0u);
        }
    }
}

TEST(Stream, OnlyTheStreamingDesignShowsVersionTwoAndTakesRingScans) {
    sim::SteppedClock clock(0);
    Bench b(clock);
    b.bulk.SelectUser2();
    EXPECT_TRUE(BulkCaptureHasRing(b.bulk.Probe()));
    // Ring headers that are not quite one: too many frames, an address, a write.
    for (const std::uint32_t header :
         {RingHeader(RING_FRAMES + 1), BulkHeader(RING_SELECT, 1, 1, false),
          BulkHeader(RING_SELECT, 0, 1, true)}) {
        EXPECT_EQ(b.bulk.Scan(b.bulk.ReadBits(header, 8), 8).ack,
                  BULK_ACK_REFUSED | header >> BULK_CHECK_SHIFT);
    }
    // The design before streaming: version 1, bit 22 does nothing, select 2 refused.
    b.Design().SetStreams(false);
    EXPECT_FALSE(BulkCaptureHasRing(b.bulk.Probe()));
    EXPECT_TRUE(BulkCaptureIsOurs(b.bulk.Probe()));
    b.Command(StreamStartWord(0, 0));
    EXPECT_FALSE(b.Design().Ring().Running());
    EXPECT_EQ(b.Ring(1).ack, BULK_ACK_REFUSED | RingHeader(1) >> BULK_CHECK_SHIFT);
}

}  // namespace
