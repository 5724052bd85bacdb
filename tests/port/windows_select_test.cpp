// SPDX-License-Identifier: MIT
// The Windows back-end choice against a scripted system, reached through OpenPortDriver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/port.h"
#include "port/port_testing.h"
#include "port/win_select.h"

namespace {

std::vector<std::string> Events;  // every system call, in order

std::uint8_t FakeIn(std::uint16_t port) {
    Events.push_back("in " + std::to_string(port));
    return 0x5A;
}
void FakeOut(std::uint16_t port, std::uint8_t value) {
    Events.push_back("out " + std::to_string(port) + " " + std::to_string(value));
}

void GetDllStatusExport() {}
void IoReadCharExport() {}
void IoWriteCharExport() {}

class FakeWindows final : public WinPortOs {
  public:
    // The script.
    bool nt = true;
    bool giveio = false;
    bool library = true;
    std::vector<std::string> exports = {"getdllstatus", "_IoReadChar", "_IoWriteChar"};
    std::int32_t dllStatus = 0;

    // What is held now.
    int devicesOpen = 0;
    int librariesLoaded = 0;

    bool IsNtPlatform() override {
        Events.push_back("version");
        return nt;
    }
    Handle OpenGiveIo() override {
        Events.push_back("open giveio");
        if (!giveio) return nullptr;
        ++devicesOpen;
        return &devicesOpen;
    }
    void CloseDevice(Handle device) override {
        EXPECT_EQ(device, &devicesOpen);
        Events.push_back("close giveio");
        --devicesOpen;
    }
    Handle LoadPciDebug() override {
        Events.push_back("load");
        if (!library) return nullptr;
        ++librariesLoaded;
        return &librariesLoaded;
    }
    void FreePciDebug(Handle handle) override {
        EXPECT_EQ(handle, &librariesLoaded);
        Events.push_back("free");
        --librariesLoaded;
    }
    Proc FindExport(Handle handle, const char* name) override {
        EXPECT_EQ(handle, &librariesLoaded);
        const std::string wanted = name;
        Events.push_back("find " + wanted);
        for (const std::string& e : exports)
            if (e == wanted) return ExportFor(wanted);
        return nullptr;
    }
    std::int32_t CallGetDllStatus(Proc fn) override {
        EXPECT_EQ(fn, &GetDllStatusExport);
        Events.push_back("getdllstatus");
        return dllStatus;
    }
    std::uint32_t CallIoReadChar(Proc fn, std::uint32_t port) override {
        EXPECT_EQ(fn, &IoReadCharExport);
        Events.push_back("_IoReadChar " + std::to_string(port));
        return 0xABCDEF00u | 0x96;  // only the low byte is the port's
    }
    void CallIoWriteChar(Proc fn, std::uint32_t port, std::uint32_t value) override {
        EXPECT_EQ(fn, &IoWriteCharExport);
        Events.push_back("_IoWriteChar " + std::to_string(port) + " " + std::to_string(value));
    }
    PortReadRoutine DirectRead() override { return FakeIn; }
    PortWriteRoutine DirectWrite() override { return FakeOut; }

  private:
    static Proc ExportFor(const std::string& name) {
        if (name == "getdllstatus") return &GetDllStatusExport;
        if (name == "_IoReadChar") return &IoReadCharExport;
        return &IoWriteCharExport;
    }
};

using Strings = std::vector<std::string>;

class WindowsSelectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPortForTest();
        UseWindowsPortOsForTest(&os);
        Events.clear();
    }
    void TearDown() override { ResetPortForTest(); }

    // Events since the last call.
    Strings Take() {
        Strings taken;
        taken.swap(Events);
        return taken;
    }
    static std::string DummyReadLine(std::uint16_t port) {
        testing::internal::CaptureStdout();
        const std::uint8_t value = PortRead(port);
        std::string out = testing::internal::GetCapturedStdout();
        return value == 0 ? out : out + "(nonzero)";
    }

    FakeWindows os;
};

TEST_F(WindowsSelectTest, NineXLineUsesThePortInstructionsAndNothingElse) {
    os.nt = false;
    os.giveio = true;  // present, yet the 9x line never looks
    ASSERT_TRUE(OpenPortDriver(0x378));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::Direct9x);
    EXPECT_STREQ(GetPortDriverName(), "direct port I/O (Windows 9x)");
    EXPECT_EQ(PortRead(0x379), 0x5A);
    PortWrite(0x378, 0x14);
    EXPECT_EQ(Take(), (Strings{"version", "in 889", "out 888 20"}));
    ClosePortDriver();
    EXPECT_EQ(Take(), Strings{});
    EXPECT_EQ(DummyReadLine(0x378), "dummy input addr 378\n");
}

TEST_F(WindowsSelectTest, NtLineWithGiveIoUsesThePortInstructions) {
    os.giveio = true;
    ASSERT_TRUE(OpenPortDriver(0x378));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::GiveIo);
    EXPECT_STREQ(GetPortDriverName(), "giveio");
    EXPECT_EQ(PortRead(0x379), 0x5A);
    EXPECT_EQ(Take(), (Strings{"version", "open giveio", "in 889"}));
    EXPECT_EQ(os.devicesOpen, 1);
    ClosePortDriver();
    EXPECT_EQ(Take(), Strings{"close giveio"});
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
}

TEST_F(WindowsSelectTest, SecondOpenClosesTheDeviceBeforeOpeningItAgain) {
    os.giveio = true;
    ASSERT_TRUE(OpenPortDriver(0x378));
    Take();
    ASSERT_TRUE(OpenPortDriver(0x378));
    EXPECT_EQ(Take(), (Strings{"version", "close giveio", "open giveio"}));
    EXPECT_EQ(os.devicesOpen, 1);
}

TEST_F(WindowsSelectTest, RefusedLibraryStaysLoadedUntilTheNextOpenOrClose) {
    os.dllStatus = 1;
    EXPECT_FALSE(OpenPortDriver(0x378));
    EXPECT_EQ(Take(), (Strings{"version", "open giveio", "load", "find getdllstatus",
                               "find _IoReadChar", "find _IoWriteChar", "getdllstatus"}));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    EXPECT_EQ(os.librariesLoaded, 1);
    // The dummy is installed: the library's routines are never called.
    EXPECT_EQ(DummyReadLine(0x378), "dummy input addr 378\n");
    EXPECT_EQ(Take(), Strings{});

    EXPECT_FALSE(OpenPortDriver(0x378));  // unloads before loading again
    const Strings again = Take();
    ASSERT_GE(again.size(), 4u);
    EXPECT_EQ((Strings{again.begin(), again.begin() + 4}),
              (Strings{"version", "open giveio", "free", "load"}));
    EXPECT_EQ(os.librariesLoaded, 1);

    ClosePortDriver();
    EXPECT_EQ(Take(), Strings{"free"});
    EXPECT_EQ(os.librariesLoaded, 0);
    EXPECT_EQ(GetWindowsBackendStateForTest().library, nullptr);
}

TEST_F(WindowsSelectTest, GiveIoFoundLaterLeavesARefusedLibraryLoadedUntilClose) {
    os.dllStatus = 1;
    EXPECT_FALSE(OpenPortDriver(0x378));
    os.giveio = true;  // the driver was installed meanwhile
    Take();
    ASSERT_TRUE(OpenPortDriver(0x378));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::GiveIo);
    EXPECT_EQ(Take(), (Strings{"version", "open giveio"}));
    EXPECT_EQ(os.librariesLoaded, 1);
    ClosePortDriver();
    EXPECT_EQ(Take(), (Strings{"free", "close giveio"}));
    EXPECT_EQ(os.librariesLoaded, 0);
    EXPECT_EQ(os.devicesOpen, 0);
}

TEST_F(WindowsSelectTest, ReadyLibraryServesThePortUntilClose) {
    ASSERT_TRUE(OpenPortDriver(0x378));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::PciDebug);
    EXPECT_STREQ(GetPortDriverName(), "PCIDEBUG.DLL");
    Take();
    EXPECT_EQ(PortRead(0x379), 0x96);  // the low byte of the 32-bit result
    PortWrite(0x378, 0x14);
    EXPECT_EQ(Take(), (Strings{"_IoReadChar 889", "_IoWriteChar 888 20"}));

    ClosePortDriver();
    EXPECT_EQ(Take(), Strings{"free"});
    EXPECT_EQ(DummyReadLine(0x378), "dummy input addr 378\n");
    EXPECT_EQ(Take(), Strings{});  // nothing reaches the unloaded library
}

// A missing export at each position: false, library kept, the entries found so far kept.
struct MissingExport {
    const char* name;
    int found;  // entries stored before the missing one
};

class MissingExportTest : public WindowsSelectTest,
                          public ::testing::WithParamInterface<MissingExport> {};

TEST_P(MissingExportTest, RefusesAndKeepsTheLibrary) {
    const MissingExport& c = GetParam();
    std::erase(os.exports, c.name);
    EXPECT_FALSE(OpenPortDriver(0x378));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    const Strings events = Take();
    EXPECT_EQ(events.back(), std::string("find ") + c.name);  // stops there, status never asked
    EXPECT_EQ(os.librariesLoaded, 1);
    const WinBackendState state = GetWindowsBackendStateForTest();
    const int stored = (state.getdllstatus != nullptr) + (state.ioReadChar != nullptr) +
                       (state.ioWriteChar != nullptr);
    EXPECT_EQ(stored, c.found);
    EXPECT_EQ(DummyReadLine(0x378), "dummy input addr 378\n");
    ClosePortDriver();
    EXPECT_EQ(os.librariesLoaded, 0);
}

INSTANTIATE_TEST_SUITE_P(EachPosition, MissingExportTest,
                         ::testing::Values(MissingExport{"getdllstatus", 0},
                                           MissingExport{"_IoReadChar", 1},
                                           MissingExport{"_IoWriteChar", 2}));

TEST_F(WindowsSelectTest, LoadFailureLeavesNoLibrary) {
    os.library = false;
    EXPECT_FALSE(OpenPortDriver(0x378));
    EXPECT_EQ(Take(), (Strings{"version", "open giveio", "load"}));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    EXPECT_EQ(GetWindowsBackendStateForTest().library, nullptr);
    ClosePortDriver();
    EXPECT_EQ(Take(), Strings{});  // nothing to free or close
}

TEST_F(WindowsSelectTest, CloseWithNothingOpenCallsNothing) {
    ClosePortDriver();
    EXPECT_EQ(Take(), Strings{});
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    EXPECT_EQ(DummyReadLine(0x378), "dummy input addr 378\n");
}

std::uint8_t SimRead(std::uint16_t) {
    return 0x10;
}
void SimWrite(std::uint16_t, std::uint8_t) {}

TEST_F(WindowsSelectTest, AttachedSimulatedBoardComesFirstAndHoldsNoDevice) {
    os.giveio = true;
    ASSERT_TRUE(OpenPortDriver(0x378));
    Take();
    AttachSimulatedPort(SimRead, SimWrite);
    ASSERT_TRUE(OpenPortDriver(0x378));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::Simulated);
    EXPECT_EQ(Take(), Strings{"close giveio"});  // never asks the system
    EXPECT_EQ(PortRead(0x379), 0x10);
}

}  // namespace
