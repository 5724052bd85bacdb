// SPDX-License-Identifier: MIT
// The stand-in InpOut library, loaded from its own folder beside the programs' folder: the
// board answers at the base the environment gives, as a PCI card's port does.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

TEST(InpOut, TheBoardAnswersAtTheGivenBase) {
    _putenv_s("LAMERO_INPOUT_BASE", "D010");
    wchar_t program[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
    std::wstring path = program;
    path.resize(path.find_last_of(L"\\/") + 1);
    path += sizeof(void*) == 8 ? L"..\\inpout\\inpoutx64.dll" : L"..\\inpout\\inpout32.dll";
    HMODULE dll = LoadLibraryW(path.c_str());
    ASSERT_NE(dll, nullptr);
    using Inp = short(WINAPI*)(short);
    using Out = void(WINAPI*)(short, short);
    using IsOpen = BOOL(WINAPI*)();
    auto inp = reinterpret_cast<Inp>(reinterpret_cast<void*>(GetProcAddress(dll, "Inp32")));
    auto out = reinterpret_cast<Out>(reinterpret_cast<void*>(GetProcAddress(dll, "Out32")));
    auto isOpen = reinterpret_cast<IsOpen>(
        reinterpret_cast<void*>(GetProcAddress(dll, "IsInpOutDriverOpen")));
    ASSERT_TRUE(inp && out && isOpen);
    EXPECT_TRUE(isOpen());
    const short data = static_cast<short>(0xD010);
    const short status = static_cast<short>(0xD011);
    EXPECT_EQ(inp(status) & 0xFF, 0x7F);  // TDO undriven, pulled up
    EXPECT_EQ(inp(0x379) & 0xFF, 0xFF);   // nothing at the usual base

    // The chain's first IDCODE bits by bit-banging: TDI bit 0, TCK bit 1, TMS bit 2.
    auto clock = [&](int tms) {
        out(data, static_cast<short>(tms << 2));
        out(data, static_cast<short>(tms << 2 | 2));
        out(data, static_cast<short>(tms << 2));
    };
    for (int tms : {1, 1, 1, 1, 1, 0, 1, 0, 0}) clock(tms);  // reset, Idle, to Shift-DR
    std::uint32_t idcode = 0;
    for (int i = 0; i < 32; ++i) {
        if (inp(status) & 0x10) idcode |= 1u << i;
        clock(0);
    }
    EXPECT_EQ(idcode, 0x01414093u);  // the FPGA, nearest TDO

    _putenv_s("LAMERO_INPOUT_DRIVER", "closed");
    EXPECT_FALSE(isOpen());
    _putenv_s("LAMERO_INPOUT_DRIVER", "");
    _putenv_s("LAMERO_INPOUT_BASE", "");
}

}  // namespace
