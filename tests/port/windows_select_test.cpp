// SPDX-License-Identifier: MIT
// The Windows back-end choice against a scripted system, reached through OpenPortDriver.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "port/port.h"
#include "port/port_testing.h"
#include "port/win_select.h"

namespace {

// Shared with FakeIn and FakeOut, which DirectRead and DirectWrite hand out as plain function
// pointers and so cannot reach the FakeWindows object.
std::vector<std::string> Events;  // every system call, in order

// Returns a fixed 0x5A that tests compare with PortRead to show the direct path answered.
std::uint8_t FakeIn(std::uint16_t port) {
    Events.push_back("in " + std::to_string(port));
    return 0x5A;
}
// Logged in decimal: PortWrite(0x378, 0x14) becomes "out 888 20".
void FakeOut(std::uint16_t port, std::uint8_t value) {
    Events.push_back("out " + std::to_string(port) + " " + std::to_string(value));
}

// Empty functions used only for their distinct addresses: FindExport hands them out and each Call
// method checks it received the matching one, so a swapped pointer fails the test.
void GetDllStatusExport() {}
void IoReadCharExport() {}
void IoWriteCharExport() {}
void IsInpOutDriverOpenExport() {}
void Inp32Export() {}
void Out32Export() {}

// Scripted system: the public flags decide each call's answer and the counters track what is held,
// so tests can check that every open or load is matched by one close or free.
class FakeWindows final : public WinPortOs {
  public:
    // The script.
    bool nt = true;
    // False makes OpenGiveIo return nullptr, so selection moves on to the library.
    bool giveio = false;
    // Controls only whether PCIDEBUG.DLL loads; InpOut has its own flag below.
    bool library = true;
    // Names the loaded PCIDEBUG.DLL offers; tests erase one to make its lookup fail.
    std::vector<std::string> exports = {"getdllstatus", "_IoReadChar", "_IoWriteChar"};
    // What getdllstatus returns; tests set 1 to make the library refuse, while the default 0 lets
    // it serve.
    std::int32_t dllStatus = 0;
    // Off by default, so most tests see the InpOut load fail after PCIDEBUG.DLL.
    bool inpout = false;
    std::vector<std::string> inpoutExports = {"IsInpOutDriverOpen", "Inp32", "Out32"};
    // The answer IsInpOutDriverOpen gives once InpOut is loaded.
    bool inpoutDriverOpen = true;

    // What is held now.
    int devicesOpen = 0;
    // Each counter's address doubles as the handle for its library, so FreePortLibrary and
    // FindExport can tell the two apart.
    int librariesLoaded = 0;
    int inpoutLoaded = 0;

    // Logged as "version", the first event of every open that asks the system.
    bool IsNtPlatform() override {
        Events.push_back("version");
        return nt;
    }
    // Hands out the counter's address as the device handle so CloseDevice can check it gets the
    // same one back.
    Handle OpenGiveIo() override {
        Events.push_back("open giveio");
        if (!giveio) return nullptr;
        ++devicesOpen;
        return &devicesOpen;
    }
    // Decrements so devicesOpen shows how many giveio handles are still held.
    void CloseDevice(Handle device) override {
        EXPECT_EQ(device, &devicesOpen);
        Events.push_back("close giveio");
        --devicesOpen;
    }
    // The comma expression counts the load and then returns that counter's address; any other
    // name, or a library switched off, gives nullptr.
    Handle LoadPortLibrary(const char* name) override {
        const std::string file = name;
        Events.push_back("load " + file);
        if (file == "PCIDEBUG.DLL" && library) return ++librariesLoaded, &librariesLoaded;
        if (file == InpOutLibraryName && inpout) return ++inpoutLoaded, &inpoutLoaded;
        return nullptr;
    }
    // Decrements the counter the handle points to; the event text says which library was freed.
    void FreePortLibrary(Handle handle) override {
        EXPECT_TRUE(handle == &librariesLoaded || handle == &inpoutLoaded);
        Events.push_back(handle == &inpoutLoaded ? "free inpout" : "free");
        --*static_cast<int*>(handle);
    }
    // Looks the name up in the export list of whichever library the handle belongs to; an absent
    // name gives nullptr.
    Proc FindExport(Handle handle, const char* name) override {
        EXPECT_TRUE(handle == &librariesLoaded || handle == &inpoutLoaded);
        const std::string wanted = name;
        Events.push_back("find " + wanted);
        for (const std::string& e : handle == &inpoutLoaded ? inpoutExports : exports)
            if (e == wanted) return ExportFor(wanted);
        return nullptr;
    }
    std::int32_t CallGetDllStatus(Proc fn) override {
        EXPECT_EQ(fn, &GetDllStatusExport);
        Events.push_back("getdllstatus");
        return dllStatus;
    }
    // Sets the high bits so a test sees that only the low byte, 0x96, reaches PortRead.
    std::uint32_t CallIoReadChar(Proc fn, std::uint32_t port) override {
        EXPECT_EQ(fn, &IoReadCharExport);
        Events.push_back("_IoReadChar " + std::to_string(port));
        return 0xABCDEF00u | 0x96;  // only the low byte is the port's
    }
    void CallIoWriteChar(Proc fn, std::uint32_t port, std::uint32_t value) override {
        EXPECT_EQ(fn, &IoWriteCharExport);
        Events.push_back("_IoWriteChar " + std::to_string(port) + " " + std::to_string(value));
    }
    bool CallIsInpOutDriverOpen(Proc fn) override {
        EXPECT_EQ(fn, &IsInpOutDriverOpenExport);
        Events.push_back("IsInpOutDriverOpen");
        return inpoutDriverOpen;
    }
    // 0xFF69 in full; PortRead must yield only 0x69.
    std::uint16_t CallInp32(Proc fn, std::uint16_t port) override {
        EXPECT_EQ(fn, &Inp32Export);
        Events.push_back("Inp32 " + std::to_string(port));
        return 0xFF00 | 0x69;  // only the low byte is the port's
    }
    void CallOut32(Proc fn, std::uint16_t port, std::uint16_t value) override {
        EXPECT_EQ(fn, &Out32Export);
        Events.push_back("Out32 " + std::to_string(port) + " " + std::to_string(value));
    }
    // Routes the direct port instructions to the logging functions.
    PortReadRoutine DirectRead() override { return FakeIn; }
    PortWriteRoutine DirectWrite() override { return FakeOut; }

  private:
    // Only called with names found in a list, so anything not matched earlier is Out32.
    static Proc ExportFor(const std::string& name) {
        if (name == "getdllstatus") return &GetDllStatusExport;
        if (name == "_IoReadChar") return &IoReadCharExport;
        if (name == "_IoWriteChar") return &IoWriteCharExport;
        if (name == "IsInpOutDriverOpen") return &IsInpOutDriverOpenExport;
        if (name == "Inp32") return &Inp32Export;
        return &Out32Export;
    }
};

using Strings = std::vector<std::string>;

class WindowsSelectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPortForTest();
        // Every OpenPortDriver in these tests asks this fixture's scripted system.
        UseWindowsPortOsForTest(&os);
        Events.clear();
    }
    void TearDown() override { ResetPortForTest(); }

    // Events since the last call.
    Strings Take() {
        // Swapping leaves Events empty, so the next Take sees only later calls.
        Strings taken;
        taken.swap(Events);
        return taken;
    }
    // Captures the output of one PortRead and appends "(nonzero)" when the value is not 0, so a
    // back-end that answers silently, or with a byte, no longer matches the dummy's line.
    static std::string DummyReadLine(std::uint16_t port) {
        testing::internal::CaptureStdout();
        const std::uint8_t value = PortRead(port);
        std::string out = testing::internal::GetCapturedStdout();
        return value == 0 ? out : out + "(nonzero)";
    }

    FakeWindows os;
};

// On the 9x line the version check is the only question asked; giveio is never opened, and a close
// has nothing to release.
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

// On the NT line an opened giveio device serves through the direct instructions and is held until
// the close.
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

// The open first closes the device it holds, so devicesOpen stays at 1 instead of growing.
TEST_F(WindowsSelectTest, SecondOpenClosesTheDeviceBeforeOpeningItAgain) {
    os.giveio = true;
    ASSERT_TRUE(OpenPortDriver(0x378));
    Take();
    ASSERT_TRUE(OpenPortDriver(0x378));
    EXPECT_EQ(Take(), (Strings{"version", "close giveio", "open giveio"}));
    EXPECT_EQ(os.devicesOpen, 1);
}

// A status of 1 makes the library refuse after all three exports were found; it is kept loaded and
// the open falls back to the dummy.
TEST_F(WindowsSelectTest, RefusedLibraryStaysLoadedUntilTheNextOpenOrClose) {
    os.dllStatus = 1;
    EXPECT_FALSE(OpenPortDriver(0x378));
    // All three lookups come before the status call, and the failed InpOut load comes last because
    // os.inpout is false.
    EXPECT_EQ(Take(), (Strings{"version", "open giveio", "load PCIDEBUG.DLL", "find getdllstatus",
                               "find _IoReadChar", "find _IoWriteChar", "getdllstatus",
                               std::string("load ") + InpOutLibraryName}));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    EXPECT_EQ(os.librariesLoaded, 1);
    // The dummy is installed: the library's routines are never called.
    EXPECT_EQ(DummyReadLine(0x378), "dummy input addr 378\n");
    EXPECT_EQ(Take(), Strings{});

    // The held library is freed before the load, so librariesLoaded is still 1 afterwards.
    EXPECT_FALSE(OpenPortDriver(0x378));  // unloads before loading again
    const Strings again = Take();
    ASSERT_GE(again.size(), 4u);
    EXPECT_EQ((Strings{again.begin(), again.begin() + 4}),
              (Strings{"version", "open giveio", "free", "load PCIDEBUG.DLL"}));
    EXPECT_EQ(os.librariesLoaded, 1);

    ClosePortDriver();
    EXPECT_EQ(Take(), Strings{"free"});
    EXPECT_EQ(os.librariesLoaded, 0);
    EXPECT_EQ(GetWindowsBackendStateForTest().library, nullptr);
}

// An open served by giveio leaves the earlier refused library loaded; the close frees it before
// closing the device.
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

// With the default script the library's status is 0 and it serves until the close.
TEST_F(WindowsSelectTest, ReadyLibraryServesThePortUntilClose) {
    ASSERT_TRUE(OpenPortDriver(0x378));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::PciDebug);
    EXPECT_STREQ(GetPortDriverName(), "PCIDEBUG.DLL");
    Take();
    // 0xABCDEF96 from _IoReadChar gives 0x96.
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

// The lookups run in the fixed order getdllstatus, _IoReadChar, _IoWriteChar and stop at the
// missing one, so found counts the entries before it: missing _IoWriteChar leaves 2 stored.
TEST_P(MissingExportTest, RefusesAndKeepsTheLibrary) {
    const MissingExport& c = GetParam();
    std::erase(os.exports, c.name);
    EXPECT_FALSE(OpenPortDriver(0x378));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    const Strings events = Take();
    // Stops there, status never asked, and goes on to InpOut.
    ASSERT_GE(events.size(), 2u);
    // The failed lookup comes right before the InpOut load, so getdllstatus was never called.
    EXPECT_EQ(events[events.size() - 2], std::string("find ") + c.name);
    EXPECT_EQ(events.back(), std::string("load ") + InpOutLibraryName);
    EXPECT_EQ(os.librariesLoaded, 1);
    const WinBackendState state = GetWindowsBackendStateForTest();
    // Each non-null entry adds 1 to the count.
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

// When the load fails there is no handle to keep, so the close has nothing to free.
TEST_F(WindowsSelectTest, LoadFailureLeavesNoLibrary) {
    os.library = false;
    EXPECT_FALSE(OpenPortDriver(0x378));
    EXPECT_EQ(Take(), (Strings{"version", "open giveio", "load PCIDEBUG.DLL",
                               std::string("load ") + InpOutLibraryName}));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    EXPECT_EQ(GetWindowsBackendStateForTest().library, nullptr);
    EXPECT_EQ(GetWindowsBackendStateForTest().inpout, nullptr);
    ClosePortDriver();
    EXPECT_EQ(Take(), Strings{});  // nothing to free or close
}

// InpOut comes last: after giveio and after PCIDEBUG.DLL, loaded or not.
TEST_F(WindowsSelectTest, InpOutServesAfterARefusedLibraryUntilClose) {
    // 0xD011 is 53265, passed to Inp32 as the full 16-bit port, and 0xFF69 comes back as 0x69.
    os.dllStatus = 1;
    os.inpout = true;
    ASSERT_TRUE(OpenPortDriver(0xD010));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::InpOut);
    EXPECT_STREQ(GetPortDriverName(), InpOutLibraryName);
    EXPECT_EQ(Take(), (Strings{"version", "open giveio", "load PCIDEBUG.DLL", "find getdllstatus",
                               "find _IoReadChar", "find _IoWriteChar", "getdllstatus",
                               std::string("load ") + InpOutLibraryName, "find IsInpOutDriverOpen",
                               "find Inp32", "find Out32", "IsInpOutDriverOpen"}));
    // A card's base above 0x7FFF reaches the library whole.
    EXPECT_EQ(PortRead(0xD011), 0x69);  // the low byte of the short
    PortWrite(0xD010, 0x14);
    EXPECT_EQ(Take(), (Strings{"Inp32 53265", "Out32 53264 20"}));

    ClosePortDriver();
    // The close frees InpOut first and then the refused PCIDEBUG.DLL.
    EXPECT_EQ(Take(), (Strings{"free inpout", "free"}));
    EXPECT_EQ(os.inpoutLoaded, 0);
    EXPECT_EQ(os.librariesLoaded, 0);
    EXPECT_EQ(DummyReadLine(0xD010), "dummy input addr d010\n");
}

// Neither a PCIDEBUG.DLL open nor a giveio open ever attempts to load InpOut.
TEST_F(WindowsSelectTest, InpOutIsNeverLoadedWhileAnEarlierBackEndServes) {
    os.inpout = true;
    ASSERT_TRUE(OpenPortDriver(0x378));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::PciDebug);
    os.giveio = true;
    ASSERT_TRUE(OpenPortDriver(0x378));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::GiveIo);
    const Strings events = Take();
    EXPECT_EQ(std::find(events.begin(), events.end(), std::string("load ") + InpOutLibraryName),
              events.end());
    EXPECT_EQ(os.inpoutLoaded, 0);
}

// Each way InpOut fails says why on standard error, leaves the dummy, and keeps a loaded
// library until the close.
TEST_F(WindowsSelectTest, InpOutThatCannotServeSaysWhy) {
    const std::string name = InpOutLibraryName;
    // Each case holds a script applied to a fresh system, the exact error text expected, and how
    // many InpOut loads the failed open still holds.
    const struct {
        const char* what;
        void (*script)(FakeWindows&);
        std::string says;
        int loaded;
    } cases[] = {
        {"missing", [](FakeWindows& w) { w.inpout = false; },
         "InpOut: no " + name +
             " (beside the program, in the system folder or on PATH): install InpOut for a "
             "printer port on 64-bit Windows, or the giveio driver or PCIDEBUG.DLL\n",
         0},
        {"driver closed", [](FakeWindows& w) { w.inpoutDriverOpen = false; },
         "InpOut: " + name +
             " is loaded but its driver is not open: run the program once as administrator, "
             "so that InpOut installs its driver\n",
         1},
        {"not InpOut", [](FakeWindows& w) { std::erase(w.inpoutExports, "Out32"); },
         "InpOut: " + name + " has no Out32: it is not InpOut's library\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh system per case starts every counter at 0; with library off, PCIDEBUG.DLL fails
        // to load and InpOut is reached.
        FakeWindows windows;
        windows.library = false;
        windows.inpout = true;
        c.script(windows);
        UseWindowsPortOsForTest(&windows);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(OpenPortDriver(0xD010));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.says);
        EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
        EXPECT_EQ(windows.inpoutLoaded, c.loaded);
        EXPECT_EQ(DummyReadLine(0xD010), "dummy input addr d010\n");
        ClosePortDriver();
        EXPECT_EQ(windows.inpoutLoaded, 0);
    }
    // The local systems logged into the shared vector, and Take was never called to empty it.
    Events.clear();
}

// A close with nothing open makes no system calls.
TEST_F(WindowsSelectTest, CloseWithNothingOpenCallsNothing) {
    ClosePortDriver();
    EXPECT_EQ(Take(), Strings{});
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    EXPECT_EQ(DummyReadLine(0x378), "dummy input addr 378\n");
}

// 0x10 differs from FakeIn's 0x5A, so a read shows the simulated board served.
std::uint8_t SimRead(std::uint16_t) {
    return 0x10;
}
void SimWrite(std::uint16_t, std::uint8_t) {}

// An attached board is chosen before the system is asked; the open still closes the giveio device
// left by the previous open, and that close is its only event.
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
