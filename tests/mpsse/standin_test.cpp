// SPDX-License-Identifier: MIT
// The stand-in libftdi1 through libftdi1's own C API, as a program linked against
// libftdi1 calls it: finding and opening the device, its chip, its faults, and JTAG
// scans through MPSSE reaching the simulated board.
#include <gtest/gtest.h>
#include <libftdi1/ftdi.h>

#include <string>

#include "sim/mpsse/ftdi_standin.h"
#include "tests/mpsse/environment.h"
#include "tests/mpsse/mpsse_host.h"

namespace {

using namespace mpsse_test;

// One context on a device made anew from the test's environment.
class Standin : public testing::Test {
  protected:
    // Resetting env_ first lets the old environment clear its variables before the new one sets
    // them. Assigned directly, the new object would be built first and then wiped by the old one's
    // destructor. Forgetting the device makes the next open build it from these variables.
    void Use(std::initializer_list<std::pair<const char*, const char*>> vars) {
        env_.reset();  // its end clears the variables
        env_ = std::make_unique<FtdiEnvironment>(vars);
        lamero_sim_ftdi_forget_device();
    }
    void SetUp() override {
        // Every test starts with the instant clock. A test that calls Use again replaces it, since
        // Use clears all variables first.
        Use({{"LAMERO_FTDI_CLOCK", "instant"}});
        ftdi_ = ftdi_new();
        ASSERT_NE(ftdi_, nullptr);
    }
    void TearDown() override {
        // The context goes first, then the device, then the variables, so nothing reaches the next
        // test.
        ftdi_free(ftdi_);
        lamero_sim_ftdi_forget_device();
        env_.reset();
    }

    int Write(const Bytes& bytes) {
        return ftdi_write_data(ftdi_, bytes.data(), static_cast<int>(bytes.size()));
    }
    // Everything the device has to answer.
    Bytes ReadAll() {
        Bytes in;
        unsigned char buffer[256];
        int n;
        // Reads in 256-byte pieces until a read gives 0 or fails. An error therefore ends the loop
        // just as an empty queue does.
        while ((n = ftdi_read_data(ftdi_, buffer, sizeof buffer)) > 0)
            in.insert(in.end(), buffer, buffer + n);
        return in;
    }
    std::string Error() const { return ftdi_get_error_string(ftdi_); }

    std::unique_ptr<FtdiEnvironment> env_;
    ftdi_context* ftdi_ = nullptr;
};

TEST_F(Standin, ScansReachTheBoardThroughMpsse) {
    // 0x6010 is the two-channel chip that the default environment gives.
    ASSERT_EQ(ftdi_usb_open(ftdi_, 0x0403, 0x6010), 0) << Error();
    EXPECT_EQ(ftdi_->type, TYPE_2232H);
    // 512-byte packets, the high-speed size.
    EXPECT_EQ(ftdi_->max_packet_size, 512u);
    ASSERT_EQ(ftdi_usb_reset(ftdi_), 0);
    ASSERT_EQ(ftdi_set_bitmode(ftdi_, 0x0B, BITMODE_MPSSE), 0);
    Bytes out = kSetup;
    ResetToIdle(out);
    Scan(out, false, std::vector<std::uint8_t>(64, 0));
    out.push_back(0x87);
    ASSERT_EQ(Write(out), static_cast<int>(out.size()));
    // ReadAll gathers 9 bytes: seven whole bytes, one byte for the 7-bit remainder, and one from
    // the TMS read.
    const auto bits = ScanBits(ReadAll(), 64);
    EXPECT_EQ(ValueOf(bits, 0, 32), 0x01414093u);
    // The second 32 bits come from the device farther from TDO.
    EXPECT_EQ(ValueOf(bits, 32, 32), 0x05045093u);

    sim::mpsse::Counters counters;
    ASSERT_EQ(lamero_sim_ftdi_counters(ftdi_, &counters), 0);
    // The whole batch is one write and one read, and every byte sent is counted.
    EXPECT_EQ(counters.roundTrips, 1u);
    EXPECT_EQ(counters.bytesWritten, out.size());

    // Out of MPSSE mode the same bytes go nowhere.
    ASSERT_EQ(ftdi_set_bitmode(ftdi_, 0, BITMODE_RESET), 0);
    // The write still reports its byte as taken, but outside MPSSE nothing answers.
    ASSERT_EQ(Write({0xAA}), 1);
    EXPECT_TRUE(ReadAll().empty());
}

TEST_F(Standin, ListsAndOpensTheDeviceByItsNames) {
    // ft232h has one channel and PID 0x6014, so the bus shows one device carrying the given
    // strings.
    Use({{"LAMERO_FTDI_CHIP", "ft232h"},
         {"LAMERO_FTDI_SERIAL", "210249A8F1B2"},
         {"LAMERO_FTDI_DESCRIPTION", "Digilent USB Device"}});
    ftdi_device_list* list = nullptr;
    ASSERT_EQ(ftdi_usb_find_all(ftdi_, &list, 0, 0), 1);
    char manufacturer[64], description[64], serial[64];
    ASSERT_EQ(ftdi_usb_get_strings(ftdi_, list->dev, manufacturer, 64, description, 64, serial, 64),
              0);
    // With LAMERO_FTDI_MANUFACTURER cleared, the manufacturer string reads FTDI.
    EXPECT_STREQ(manufacturer, "FTDI");
    EXPECT_STREQ(description, "Digilent USB Device");
    EXPECT_STREQ(serial, "210249A8F1B2");
    EXPECT_EQ(list->next, nullptr);
    // ftdi_list_free also nulls the caller's pointer.
    ftdi_list_free(&list);
    EXPECT_EQ(list, nullptr);
    // A search for 0x6010 finds nothing, because the chip is the 0x6014 one.
    EXPECT_EQ(ftdi_usb_find_all(ftdi_, &list, 0x0403, 0x6010), 0);

    // A serial that doesn't match fails with -3 and sets the error text.
    EXPECT_EQ(ftdi_usb_open_desc(ftdi_, 0x0403, 0x6014, nullptr, "other"), -3);
    EXPECT_EQ(Error(), "device not found");
    // Index 1 asks for a second matching device, and there is only one.
    EXPECT_EQ(ftdi_usb_open_desc_index(ftdi_, 0x0403, 0x6014, "Digilent USB Device", nullptr, 1),
              -3);
    // A device string with an unknown prefix is rejected with -11.
    EXPECT_EQ(ftdi_usb_open_string(ftdi_, "x:1"), -11);
    // The s: form matches vendor, product and serial.
    ASSERT_EQ(ftdi_usb_open_string(ftdi_, "s:0x0403:0x6014:210249A8F1B2"), 0) << Error();
    EXPECT_EQ(ftdi_->type, TYPE_232H);
    EXPECT_EQ(ftdi_usb_close(ftdi_), 0);
    ASSERT_EQ(ftdi_usb_open_string(ftdi_, "d:1/2"), 0) << Error();
}

TEST_F(Standin, FaultsGiveLibftdiCodesAndTexts) {
    struct Case {
        const char* var;
        const char* value;
        int code;
        const char* text;
    };
    // The busy fault fails the claim with -5, and access fails the open with -4. An unknown chip
    // leaves no device, so it gives -3.
    for (const Case c :
         {Case{"LAMERO_FTDI_BOARD", "none", -3, "device not found"},
          Case{"LAMERO_FTDI_FAULT", "busy", -5,
               "unable to claim usb device. Make sure the default FTDI driver is not in use"},
          Case{"LAMERO_FTDI_FAULT", "access", -4, "libusb_open() failed"},
          Case{"LAMERO_FTDI_CHIP", "bogus", -3, "device not found"}}) {
        SCOPED_TRACE(c.value);
        Use({{c.var, c.value}});
        EXPECT_EQ(ftdi_usb_open(ftdi_, 0x0403, 0x6010), c.code);
        EXPECT_EQ(Error(), c.text);
        // After each failed open, usb_dev stays null.
        EXPECT_EQ(ftdi_->usb_dev, nullptr);
    }
    // A context with nothing open.
    EXPECT_EQ(Write({0xAA}), -666);
    EXPECT_EQ(Error(), "USB device unavailable");
    EXPECT_EQ(ftdi_set_bitmode(ftdi_, 0, BITMODE_MPSSE), -2);
}

TEST_F(Standin, ChipsAndChannelsWithAndWithoutMpsse) {
    struct Case {
        const char* chip;
        ftdi_interface channel;
        int pid;
        int open;
        ftdi_chip_type type;
        unsigned packet;
        Bytes answer;
    };
    // When open is nonzero the loop skips the other fields. ft2232h has no channel C, so it fails
    // with -5. ft4232h's channel C and ft232r open but give no answer in MPSSE mode.
    for (const Case& c : {Case{"ft2232h", INTERFACE_B, 0x6010, 0, TYPE_2232H, 512, {0xFA, 0xAA}},
                          Case{"ft2232h", INTERFACE_C, 0x6010, -5, TYPE_BM, 0, {}},
                          Case{"ft4232h", INTERFACE_C, 0x6011, 0, TYPE_4232H, 512, {}},
                          Case{"ft2232d", INTERFACE_A, 0x6010, 0, TYPE_2232C, 64, {0xFA, 0xAA}},
                          Case{"ft232r", INTERFACE_A, 0x6001, 0, TYPE_R, 64, {}}}) {
        SCOPED_TRACE(testing::Message() << c.chip << " " << c.channel);
        Use({{"LAMERO_FTDI_CHIP", c.chip}});
        // Each case gets a fresh context, since the channel has to be set before the open.
        ftdi_free(ftdi_);
        ftdi_ = ftdi_new();
        ASSERT_EQ(ftdi_set_interface(ftdi_, c.channel), 0);
        ASSERT_EQ(ftdi_usb_open(ftdi_, 0x0403, c.pid), c.open) << Error();
        if (c.open != 0) continue;
        EXPECT_EQ(ftdi_->type, c.type);
        EXPECT_EQ(ftdi_->max_packet_size, c.packet);
        // On a channel with MPSSE, 0xAA is an unknown command and comes back as 0xFA followed by
        // the byte itself.
        ASSERT_EQ(ftdi_set_bitmode(ftdi_, 0, BITMODE_MPSSE), 0);
        ASSERT_EQ(Write({0xAA}), 1);
        EXPECT_EQ(ReadAll(), c.answer);
        // Once a device is open the channel can no longer change, so the call gives -3.
        EXPECT_EQ(ftdi_set_interface(ftdi_, INTERFACE_D), -3);
    }
}

// The board pulled out at the first transform's start: that write and every transfer
// after it fail, and the device is gone from the bus.
TEST_F(Standin, APulledCableFailsEveryTransfer) {
    Use({{"LAMERO_FTDI_BOARD", "unplug:0"}, {"LAMERO_FTDI_CLOCK", "instant"}});
    ASSERT_EQ(ftdi_usb_open(ftdi_, 0x0403, 0x6010), 0) << Error();
    ASSERT_EQ(ftdi_set_bitmode(ftdi_, 0, BITMODE_MPSSE), 0);
    Bytes out = kSetup;
    ResetToIdle(out);
    SelectUser1(out);
    ASSERT_EQ(Write(out), static_cast<int>(out.size()));
    // The USER1 IR scan is 14 bits: a 13-bit body sent as one whole byte and a 5-bit remainder,
    // then the TMS read, so 3 bytes.
    EXPECT_EQ(ReadAll().size(), 3u);

    Bytes start;
    StartTransform(start);
    // The cable comes out at this write, the one that holds the transform's start.
    EXPECT_EQ(Write(start), -1);
    EXPECT_EQ(Error(), "usb bulk write failed");
    unsigned char buffer[8];
    EXPECT_EQ(ftdi_read_data(ftdi_, buffer, sizeof buffer), -1);
    EXPECT_EQ(Error(), "usb bulk read failed");
    // Once the device is gone, purging both queues fails as well.
    EXPECT_EQ(ftdi_tcioflush(ftdi_), -1);
    ftdi_device_list* list = nullptr;
    // The device has left the bus, so the search finds none.
    EXPECT_EQ(ftdi_usb_find_all(ftdi_, &list, 0, 0), 0);
}

TEST_F(Standin, LatencyTimerChunkSizesAndPurges) {
    // Before an open the context has no device, so the call gives -2.
    EXPECT_EQ(ftdi_set_latency_timer(ftdi_, 2), -2);
    ASSERT_EQ(ftdi_usb_open(ftdi_, 0x0403, 0x6010), 0);
    unsigned char latency = 0;
    ASSERT_EQ(ftdi_get_latency_timer(ftdi_, &latency), 0);
    // The latency timer starts at 16.
    EXPECT_EQ(latency, 16);
    // 0 is refused with -1, while 2 is accepted below.
    EXPECT_EQ(ftdi_set_latency_timer(ftdi_, 0), -1);
    ASSERT_EQ(ftdi_set_latency_timer(ftdi_, 2), 0);
    ASSERT_EQ(ftdi_get_latency_timer(ftdi_, &latency), 0);
    EXPECT_EQ(latency, 2);

    unsigned chunk = 0;
    // Both chunk sizes read back as they were set.
    ASSERT_EQ(ftdi_write_data_set_chunksize(ftdi_, 65536), 0);
    ASSERT_EQ(ftdi_write_data_get_chunksize(ftdi_, &chunk), 0);
    EXPECT_EQ(chunk, 65536u);
    ASSERT_EQ(ftdi_read_data_set_chunksize(ftdi_, 16384), 0);
    ASSERT_EQ(ftdi_read_data_get_chunksize(ftdi_, &chunk), 0);
    EXPECT_EQ(chunk, 16384u);

    // Unread answers go with a receive purge; a stalled processor runs again after a
    // transmit purge.
    ASSERT_EQ(ftdi_set_bitmode(ftdi_, 0, BITMODE_MPSSE), 0);
    ASSERT_EQ(Write({0xAA}), 1);
    // The receive purge drops the two-byte answer to 0xAA before anything reads it.
    ASSERT_EQ(ftdi_tciflush(ftdi_), 0);
    EXPECT_TRUE(ReadAll().empty());
    // The 0xAA queued behind the wait stays unprocessed, so nothing answers.
    ASSERT_EQ(Write({0x89, 0xAA}), 2);  // waits for a GPIOL1 low that never comes
    EXPECT_TRUE(ReadAll().empty());
    // The transmit purge drops the stalled wait and the 0xAA behind it, so the processor runs
    // again.
    ASSERT_EQ(ftdi_tcoflush(ftdi_), 0);
    ASSERT_EQ(Write({0xAB}), 1);
    // Only 0xAB answers. No 0xFA 0xAA appears, which shows the stalled 0xAA was dropped.
    EXPECT_EQ(ReadAll(), (Bytes{0xFA, 0xAB}));
}

}  // namespace
