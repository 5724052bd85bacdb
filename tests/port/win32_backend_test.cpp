// SPDX-License-Identifier: MIT
// The Windows back-end choice on the real Win32 calls (Windows builds, run under Wine),
// with the stand-in PCIDEBUG.DLL in this program's folder and the stand-in InpOut library
// in a folder of its own. Wine reports the NT line and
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
        char path[32768] = {};
        GetEnvironmentVariableA("PATH", path, sizeof path);
        path_ = path;
        SetEnvironmentVariableA("LAMERO_PCIDEBUG_STATUS", nullptr);
        UseWindowsPortOsForTest(&RealWinPortOs());
        ASSERT_FALSE(LibraryLoaded());
    }
    void TearDown() override {
        ClosePortDriver();
        SetEnvironmentVariableA("LAMERO_PCIDEBUG_STATUS", nullptr);
        for (const char* name : {"LAMERO_INPOUT_BASE", "LAMERO_INPOUT_DRIVER"})
            SetEnvironmentVariableA(name, nullptr);
        SetEnvironmentVariableA("PATH", path_.c_str());
        ResetPortForTest();
    }

    // The stand-in InpOut library sits in a folder of its own beside the programs' one,
    // as a user's InpOut is installed apart from lamero; PATH reaches it.
    void PutInpOutOnPath() {
        const std::string folder = FolderOf(nullptr) + "..\\inpout";
        SetEnvironmentVariableA("PATH", (folder + ";" + path_).c_str());
    }

    std::string path_;
};

bool InpOutLoaded() {
    return GetModuleHandleA(InpOutLibraryName) != nullptr;
}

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

// PCIDEBUG.DLL refuses; InpOut comes next and reaches a card at a base above 0x7FFF.
TEST_F(Win32BackendTest, InpOutServesACardAfterARefusedLibraryUntilTheClose) {
    SetEnvironmentVariableA("LAMERO_PCIDEBUG_STATUS", "1");
    SetEnvironmentVariableA("LAMERO_INPOUT_BASE", "D010");
    PutInpOutOnPath();
    ASSERT_TRUE(OpenPortDriver(0xD010));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::InpOut);
    EXPECT_TRUE(LibraryLoaded());  // the refused library stays loaded until the close
    ASSERT_TRUE(InpOutLoaded());
    PortWrite(0xD010, 0x5A);
    EXPECT_EQ(PortRead(0xD010), 0x5A);
    EXPECT_EQ(PortRead(0x378), 0xFF);
    ClosePortDriver();
    EXPECT_FALSE(InpOutLoaded());
    EXPECT_FALSE(LibraryLoaded());
}

TEST_F(Win32BackendTest, InpOutMissingOrWithItsDriverClosedSaysWhy) {
    SetEnvironmentVariableA("LAMERO_PCIDEBUG_STATUS", "1");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenPortDriver(0x378));
    const std::string missing = testing::internal::GetCapturedStderr();
    EXPECT_NE(missing.find(std::string("InpOut: no ") + InpOutLibraryName), std::string::npos)
        << missing;
    ClosePortDriver();

    PutInpOutOnPath();
    SetEnvironmentVariableA("LAMERO_INPOUT_DRIVER", "closed");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenPortDriver(0x378));
    const std::string closed = testing::internal::GetCapturedStderr();
    EXPECT_NE(closed.find("its driver is not open"), std::string::npos) << closed;
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    EXPECT_TRUE(InpOutLoaded());
    ClosePortDriver();
    EXPECT_FALSE(InpOutLoaded());
}

}  // namespace
