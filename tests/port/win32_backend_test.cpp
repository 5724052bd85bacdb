// SPDX-License-Identifier: MIT
// The Windows back-end choice on the real Win32 calls (Windows builds, run under Wine),
// with the stand-in PCIDEBUG.DLL in this program's folder. Wine reports the NT line and
// has no giveio device, so each open goes on to the library. What the choice holds is
// read back from the system: whether the library is loaded, and from where.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "port/port.h"
#include "port/port_testing.h"
#include "port/win_select.h"

namespace {

bool LibraryLoaded() {
    return GetModuleHandleA("PCIDEBUG.DLL") != nullptr;
}

std::string FolderOf(HMODULE module) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    std::string text(path);
    text.resize(text.find_last_of("\\/") + 1);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class Win32BackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPortForTest();
        SetEnvironmentVariableA("LAMERO_PCIDEBUG_STATUS", nullptr);
        UseWindowsPortOsForTest(&RealWinPortOs());
        ASSERT_FALSE(LibraryLoaded());
    }
    void TearDown() override {
        ClosePortDriver();
        SetEnvironmentVariableA("LAMERO_PCIDEBUG_STATUS", nullptr);
        ResetPortForTest();
    }
};

TEST_F(Win32BackendTest, TheLibraryFromTheProgramsFolderServesThePortUntilTheClose) {
    ASSERT_TRUE(OpenPortDriver(0x378));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::PciDebug);
    const HMODULE library = GetModuleHandleA("PCIDEBUG.DLL");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(FolderOf(library), FolderOf(nullptr));

    // The board inside the library keeps the data register; an empty socket reads 0xFF.
    PortWrite(0x378, 0x5A);
    EXPECT_EQ(PortRead(0x378), 0x5A);
    EXPECT_EQ(PortRead(0x278), 0xFF);

    ClosePortDriver();
    EXPECT_FALSE(LibraryLoaded());
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
}

// Started from its own folder, as a double-click starts it: the library beside the
// program is the current directory's too, and it is the one the search is meant to find.
TEST_F(Win32BackendTest, TheProgramsFolderAsTheCurrentDirectoryStillServesThePort) {
    char previous[MAX_PATH] = {};
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(FolderOf(nullptr).c_str()));
    const bool opened = OpenPortDriver(0x378);
    SetCurrentDirectoryA(previous);
    ASSERT_TRUE(opened);
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::PciDebug);
    EXPECT_EQ(FolderOf(GetModuleHandleA("PCIDEBUG.DLL")), FolderOf(nullptr));
}

TEST_F(Win32BackendTest, ARefusedLibraryStaysLoadedUntilTheNextOpenUnloadsIt) {
    SetEnvironmentVariableA("LAMERO_PCIDEBUG_STATUS", "1");
    EXPECT_FALSE(OpenPortDriver(0x378));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    EXPECT_TRUE(LibraryLoaded());

    // The second open frees the library before loading it again: it is held once, so
    // one close leaves it unloaded.
    EXPECT_FALSE(OpenPortDriver(0x378));
    EXPECT_TRUE(LibraryLoaded());
    ClosePortDriver();
    EXPECT_FALSE(LibraryLoaded());
}

TEST_F(Win32BackendTest, ASecondOpenWithoutACloseHoldsTheLibraryOnce) {
    ASSERT_TRUE(OpenPortDriver(0x378));
    ASSERT_TRUE(OpenPortDriver(0x378));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::PciDebug);
    EXPECT_EQ(PortRead(0x278), 0xFF);
    ClosePortDriver();
    EXPECT_FALSE(LibraryLoaded());
}

}  // namespace
