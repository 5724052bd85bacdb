// SPDX-License-Identifier: MIT
// The simulated FTDI device as the environment describes it, and its latency model.
#include "sim/mpsse/usb_device.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/mpsse/environment.h"
#include "tests/mpsse/mpsse_host.h"

namespace {

using mpsse_test::FtdiEnvironment;
using sim::mpsse::ConfigFromEnvironment;
using sim::mpsse::DeviceConfig;
using sim::mpsse::Part;

// Every row sets only LAMERO_FTDI_CHIP, and the row with an empty chip name expects the FT2232H
// identity. Every row also expects vendor 0x0403, an attached device, model "xcf", no fault and no
// latency model.
TEST(DeviceConfig, DefaultsAndChipsNameTheDeviceAsTheChipDoes) {
    struct Case {
        const char* chip;
        Part part;
        std::uint16_t pid;
        std::uint16_t maxPacket;
        int channels;
        const char* product;
    };
    // The high-speed parts expect a 512-byte maximum packet and the full-speed parts expect 64.
    // The pid separates the chip families, and the channel count runs from 1 to 4.
    for (const Case c : {Case{"", Part::Ft2232H, 0x6010, 512, 2, "Dual RS232-HS"},
                         Case{"ft2232d", Part::Ft2232D, 0x6010, 64, 2, "Dual RS232"},
                         Case{"ft4232h", Part::Ft4232H, 0x6011, 512, 4, "Quad RS232-HS"},
                         Case{"ft232h", Part::Ft232H, 0x6014, 512, 1, "Single RS232-HS"},
                         Case{"ft232r", Part::Ft232R, 0x6001, 64, 1, "FT232R USB UART"}}) {
        SCOPED_TRACE(c.chip);
        FtdiEnvironment env({{"LAMERO_FTDI_CHIP", c.chip}});
        DeviceConfig config;
        std::string error;
        // An ASSERT failure returns from the whole test function, so the rows after a failing row
        // are not checked.
        ASSERT_TRUE(ConfigFromEnvironment(config, error)) << error;
        EXPECT_EQ(config.part, c.part);
        EXPECT_EQ(config.id.vid, 0x0403);
        EXPECT_EQ(config.id.pid, c.pid);
        EXPECT_EQ(config.id.maxPacket, c.maxPacket);
        EXPECT_EQ(config.id.channels, c.channels);
        EXPECT_STREQ(config.id.product, c.product);
        EXPECT_TRUE(config.attached);
        EXPECT_EQ(config.model, "xcf");
        EXPECT_EQ(config.fault, DeviceConfig::Fault::None);
        EXPECT_FALSE(config.latency);
    }
}

// Each variable lands in its own field: BOARD becomes the model, VIDPID's pid is read as hex
// (0403:6014 gives 0x6014), and DESCRIPTION becomes the product string.
TEST(DeviceConfig, TheEnvironmentOverridesEachField) {
    FtdiEnvironment env({{"LAMERO_FTDI_BOARD", "blank"},
                         {"LAMERO_FTDI_VIDPID", "0403:6014"},
                         {"LAMERO_FTDI_SERIAL", "210249A8F1B2"},
                         {"LAMERO_FTDI_DESCRIPTION", "Digilent USB Device"},
                         {"LAMERO_FTDI_MANUFACTURER", "Digilent"},
                         {"LAMERO_FTDI_FAULT", "busy"},
                         {"LAMERO_FTDI_CLOCK", "instant"},
                         {"LAMERO_FTDI_LATENCY", "on"}});
    DeviceConfig config;
    std::string error;
    ASSERT_TRUE(ConfigFromEnvironment(config, error)) << error;
    EXPECT_EQ(config.model, "blank");
    EXPECT_EQ(config.id.pid, 0x6014);
    EXPECT_STREQ(config.id.serial, "210249A8F1B2");
    EXPECT_STREQ(config.id.product, "Digilent USB Device");
    EXPECT_STREQ(config.id.manufacturer, "Digilent");
    EXPECT_EQ(config.fault, DeviceConfig::Fault::Busy);
    EXPECT_TRUE(config.instantClock);
    EXPECT_TRUE(config.latency);

    // The config object from the first call is reused here, and only the attached flag is checked:
    // a board named "none" leaves the device detached.
    FtdiEnvironment none({{"LAMERO_FTDI_BOARD", "none"}});
    ASSERT_TRUE(ConfigFromEnvironment(config, error));
    EXPECT_FALSE(config.attached);
}

// Every malformed value must be rejected, and the error text must name the variable that held it.
// The rows cover an incomplete chip name, a VIDPID with no colon, one with an empty pid, one with
// a non-hex vid, one with a pid above 16 bits, an unknown fault, an unknown clock, and a
// 64-character serial.
TEST(DeviceConfig, BadValuesAreNamed) {
    // tooLong is declared outside the loop so the pointer from c_str() stays valid while the
    // initializer list is used.
    const std::string tooLong(64, 'x');
    struct Case {
        const char* name;
        const char* value;
    };
    for (const Case c :
         {Case{"LAMERO_FTDI_CHIP", "ft2232"}, Case{"LAMERO_FTDI_VIDPID", "0403"},
          Case{"LAMERO_FTDI_VIDPID", "0403:"}, Case{"LAMERO_FTDI_VIDPID", "zz:6010"},
          Case{"LAMERO_FTDI_VIDPID", "0403:10000"}, Case{"LAMERO_FTDI_FAULT", "unplugged"},
          Case{"LAMERO_FTDI_CLOCK", "fast"}, Case{"LAMERO_FTDI_SERIAL", tooLong.c_str()}}) {
        SCOPED_TRACE(c.value);
        FtdiEnvironment env({{c.name, c.value}});
        DeviceConfig config;
        std::string error;
        EXPECT_FALSE(ConfigFromEnvironment(config, error));
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
    }
}

// A flushed round trip costs a USB microframe on a high-speed chip and a frame on a
// full-speed one; a short answer without Send Immediate waits for the latency timer.
// Shifting costs its TCK periods.
TEST(LatencyModel, ChargesRoundTripsAndShiftingTime) {
    struct Case {
        const char* chip;
        bool flush;
        // The nanoseconds the read is expected to add on top of the shifting time.
        std::uint64_t trip;
    };
    // 125000 ns is one 125 µs microframe and 1000000 ns is one 1 ms frame. The FT232H row sends no
    // flush, so it is charged 4 ms instead.
    for (const Case c : {Case{"ft2232h", true, 125000}, Case{"ft2232d", true, 1000000},
                         Case{"ft232h", false, 4000000}}) {
        SCOPED_TRACE(c.chip);
        FtdiEnvironment env({{"LAMERO_FTDI_CHIP", c.chip}, {"LAMERO_FTDI_CLOCK", "instant"}});
        DeviceConfig config;
        std::string error;
        ASSERT_TRUE(ConfigFromEnvironment(config, error));
        sim::mpsse::UsbDevice device(config);
        sim::mpsse::Engine& engine = *device.Channel(0);
        // MPSSE mode is switched on before the command bytes are written, so the bytes are run as
        // MPSSE commands.
        engine.SetMpsse(true);
        mpsse_test::Bytes out = {0x80, 0x08, 0x0B, 0x86, 0x00, 0x00};  // 6 MHz on every chip
        mpsse_test::ResetToIdle(out);
        mpsse_test::Scan(out, false, std::vector<std::uint8_t>(64, 0));
        // With flush set, the Send Immediate byte goes last, so the answer counts as a flushed
        // round trip and not a latency-timer wait.
        if (c.flush) out.push_back(0x87);
        engine.Write(out.data(), out.size());
        device.AfterWrite(engine, sim::mpsse::Counters{});
        const std::uint64_t shift = engine.Count().shiftNs;
        EXPECT_EQ(engine.Count().tckCycles, 6u + 3u + 64u + 2u);
        // The write alone charges only shifting time; no round trip is added until something is
        // read.
        EXPECT_EQ(device.ModelledNs(), shift);

        // This snapshot is passed to AfterRead so the device can tell what the read took out since
        // then.
        const sim::mpsse::Counters before = engine.Count();
        // Reads every pending byte, so the second AfterRead below has nothing new to charge.
        mpsse_test::Bytes in(engine.Pending());
        engine.Read(in.data(), in.size());
        device.AfterRead(engine, before, 4);
        // The read adds exactly one trip on top of the shifting time.
        EXPECT_EQ(device.ModelledNs(), shift + c.trip);
        // Nothing more to read: no further round trip.
        device.AfterRead(engine, engine.Count(), 4);
        EXPECT_EQ(device.ModelledNs(), shift + c.trip);
    }
}

}  // namespace
