// SPDX-License-Identifier: MIT
// The stand-in ftd2xx.dll loaded as a program loads FTDI's library, by name from the
// program's folder, and called through the D2XX entry points: the channels it lists, a
// JTAG scan through MPSSE, and the faults.
#include <gtest/gtest.h>
#include <windows.h>

#include "sim/mpsse/engine.h"
#include "tests/mpsse/environment.h"
#include "tests/mpsse/mpsse_host.h"

namespace {

using namespace mpsse_test;

using FT_STATUS = ULONG;
using FT_HANDLE = PVOID;

struct D2xx {
    HMODULE dll = LoadLibraryW(L"ftd2xx.dll");
    template <typename F>
    F Get(const char* name) {
        // Casting through void* turns the FARPROC into the requested function-pointer type.
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
    }
    FT_STATUS(WINAPI* CreateDeviceInfoList)
    (DWORD*) = Get<decltype(CreateDeviceInfoList)>("FT_CreateDeviceInfoList");
    FT_STATUS(WINAPI* GetDeviceInfoDetail)
    (DWORD, DWORD*, DWORD*, DWORD*, DWORD*, void*, void*,
     FT_HANDLE*) = Get<decltype(GetDeviceInfoDetail)>("FT_GetDeviceInfoDetail");
    FT_STATUS(WINAPI* Open)(int, FT_HANDLE*) = Get<decltype(Open)>("FT_Open");
    FT_STATUS(WINAPI* OpenEx)(void*, DWORD, FT_HANDLE*) = Get<decltype(OpenEx)>("FT_OpenEx");
    FT_STATUS(WINAPI* Close)(FT_HANDLE) = Get<decltype(Close)>("FT_Close");
    FT_STATUS(WINAPI* SetBitMode)
    (FT_HANDLE, UCHAR, UCHAR) = Get<decltype(SetBitMode)>("FT_SetBitMode");
    FT_STATUS(WINAPI* Write)(FT_HANDLE, void*, DWORD, DWORD*) = Get<decltype(Write)>("FT_Write");
    FT_STATUS(WINAPI* Read)(FT_HANDLE, void*, DWORD, DWORD*) = Get<decltype(Read)>("FT_Read");
    FT_STATUS(WINAPI* GetQueueStatus)
    (FT_HANDLE, DWORD*) = Get<decltype(GetQueueStatus)>("FT_GetQueueStatus");
    // Fills the engine's counters for an open handle. ScansReachTheBoardThroughMpsse reads
    // roundTrips from it.
    FT_STATUS(WINAPI* Counters)
    (FT_HANDLE, sim::mpsse::Counters*) = Get<decltype(Counters)>("lamero_sim_ftd2xx_counters");
    // Drops the simulated device, so the next call builds it again from the environment as it then
    // stands.
    void(WINAPI* Forget)() = Get<decltype(Forget)>("lamero_sim_ftd2xx_forget_device");
};

class Ftd2xx : public testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(d2xx_.dll, nullptr) << "no ftd2xx.dll beside the program"; }
    // Forgetting the device after each test keeps an open handle or board state from reaching the
    // next test.
    void TearDown() override { d2xx_.Forget(); }
    void Use(std::initializer_list<std::pair<const char*, const char*>> vars) {
        // The old environment must go first, because its destructor clears every variable.
        // Assigned directly, the new object would be built first and then wiped by the old one's
        // end.
        env_.reset();
        env_ = std::make_unique<FtdiEnvironment>(vars);
        // Without this the DLL would keep the device it built from the previous variables.
        d2xx_.Forget();
    }
    FT_STATUS Write(FT_HANDLE h, Bytes bytes) {
        // The count of bytes written is dropped; only the status is returned.
        DWORD written = 0;
        return d2xx_.Write(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written);
    }

    D2xx d2xx_;
    std::unique_ptr<FtdiEnvironment> env_;
};

TEST_F(Ftd2xx, ListsEachChannelAsADevice) {
    // Only the serial is set. The list has one entry per channel of the default chip, and each
    // serial takes the channel letter, so index 1 is LMR0001B.
    Use({{"LAMERO_FTDI_SERIAL", "LMR0001"}});
    DWORD count = 0;
    ASSERT_EQ(d2xx_.CreateDeviceInfoList(&count), 0u);
    ASSERT_EQ(count, 2u);
    DWORD flags, type, id, location;
    char serial[16], description[64];
    FT_HANDLE handle;
    ASSERT_EQ(
        d2xx_.GetDeviceInfoDetail(1, &flags, &type, &id, &location, serial, description, &handle),
        0u);
    EXPECT_EQ(flags, 2u);  // high speed, not open
    EXPECT_EQ(type, 6u);   // FT2232H
    // VID 0x0403 in the high word, PID 0x6010 in the low word.
    EXPECT_EQ(id, 0x04036010u);
    EXPECT_STREQ(serial, "LMR0001B");
    EXPECT_STREQ(description, "Dual RS232-HS B");
    EXPECT_EQ(handle, nullptr);
    // Index 2 is past the two channels, so the call gives status 2, device not found.
    EXPECT_EQ(
        d2xx_.GetDeviceInfoDetail(2, &flags, &type, &id, &location, serial, description, &handle),
        2u);
}

TEST_F(Ftd2xx, ScansReachTheBoardThroughMpsse) {
    Use({{"LAMERO_FTDI_CLOCK", "instant"}});
    FT_HANDLE h = nullptr;
    char name[] = "Dual RS232-HS A";
    // Flag 2 opens by description, and "Dual RS232-HS A" is channel A, index 0.
    ASSERT_EQ(d2xx_.OpenEx(name, 2, &h), 0u);  // by description
    // Mask 0x0B drives TCK, TDI and TMS as kSetup lays them out; mode 0x02 is MPSSE.
    ASSERT_EQ(d2xx_.SetBitMode(h, 0x0B, 0x02), 0u);
    Bytes out = kSetup;
    ResetToIdle(out);
    // After reset, each device's data register is its IDCODE, so 64 zero bits shift out both
    // 32-bit codes.
    Scan(out, false, std::vector<std::uint8_t>(64, 0));
    // 0x87 sends the answers back at once instead of waiting for the latency timer.
    out.push_back(0x87);
    ASSERT_EQ(Write(h, out), 0u);
    DWORD queued = 0;
    ASSERT_EQ(d2xx_.GetQueueStatus(h, &queued), 0u);
    // Worked count: a 64-bit scan has a 63-bit body. That is 7 whole bytes read by 0x39, a 7-bit
    // remainder read as one byte by 0x3B, and one byte from the TMS read, 9 in all. kSetup and
    // ResetToIdle read nothing.
    ASSERT_EQ(queued, 9u);
    Bytes in(queued);
    DWORD got = 0;
    ASSERT_EQ(d2xx_.Read(h, in.data(), queued, &got), 0u);
    ASSERT_EQ(got, queued);
    const auto bits = ScanBits(in, 64);
    // The first 32 bits come from the device nearest TDO.
    EXPECT_EQ(ValueOf(bits, 0, 32), 0x01414093u);
    EXPECT_EQ(ValueOf(bits, 32, 32), 0x05045093u);
    sim::mpsse::Counters counters;
    ASSERT_EQ(d2xx_.Counters(h, &counters), 0u);
    // The whole batch went as one write and one read.
    EXPECT_EQ(counters.roundTrips, 1u);

    FT_HANDLE again = nullptr;
    // Index 0 is the channel already opened by description above.
    EXPECT_EQ(d2xx_.Open(0, &again), 3u);  // already open
    EXPECT_EQ(d2xx_.Close(h), 0u);
    // A closed handle is no longer valid, so the second close gives status 1.
    EXPECT_EQ(d2xx_.Close(h), 1u);
}

TEST_F(Ftd2xx, FaultsGiveD2xxStatus) {
    struct Case {
        const char* var;
        const char* value;
        FT_STATUS open;
    };
    // Board none gives status 2, not found. The busy and access faults both give 3, a failed open.
    for (const Case c : {Case{"LAMERO_FTDI_BOARD", "none", 2}, Case{"LAMERO_FTDI_FAULT", "busy", 3},
                         Case{"LAMERO_FTDI_FAULT", "access", 3}}) {
        SCOPED_TRACE(c.value);
        Use({{c.var, c.value}});
        FT_HANDLE h = nullptr;
        EXPECT_EQ(d2xx_.Open(0, &h), c.open);
        // After a failed open the handle stays null.
        EXPECT_EQ(h, nullptr);
    }
}

TEST_F(Ftd2xx, APulledCableFailsEveryTransfer) {
    // unplug:0 pulls the board at the first transform's start. The single write that holds
    // StartTransform's scan therefore fails.
    Use({{"LAMERO_FTDI_BOARD", "unplug:0"}, {"LAMERO_FTDI_CLOCK", "instant"}});
    FT_HANDLE h = nullptr;
    ASSERT_EQ(d2xx_.Open(0, &h), 0u);
    ASSERT_EQ(d2xx_.SetBitMode(h, 0x0B, 0x02), 0u);
    Bytes out = kSetup;
    ResetToIdle(out);
    SelectUser1(out);
    StartTransform(out);
    EXPECT_EQ(Write(h, out), 4u);  // FT_IO_ERROR
    DWORD queued = 0;
    // Once the cable is gone the queue status fails too.
    EXPECT_EQ(d2xx_.GetQueueStatus(h, &queued), 4u);
    // Preset to 5 so the check shows the call really wrote 0: the device has left the bus.
    DWORD count = 5;
    ASSERT_EQ(d2xx_.CreateDeviceInfoList(&count), 0u);
    EXPECT_EQ(count, 0u);
}

}  // namespace
