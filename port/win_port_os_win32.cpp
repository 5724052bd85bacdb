// The Win32 system under the Windows back-end choice. Built only for Windows.
#include <windows.h>

#if defined(_MSC_VER) || defined(__MINGW32__)
#include <intrin.h>
#endif

#include "port/win_select.h"

namespace {

using GetDllStatusFn = DWORD(WINAPI*)();
using IoReadCharFn = DWORD(WINAPI*)(DWORD);
using IoWriteCharFn = DWORD(WINAPI*)(DWORD, DWORD);

// The processor's byte input and output; allowed on the 9x line, and on the NT line
// while the giveio device is open.
std::uint8_t DirectIn(std::uint16_t port) {
    return __inbyte(port);
}
void DirectOut(std::uint16_t port, std::uint8_t value) {
    __outbyte(port, value);
}

class Win32PortOs final : public WinPortOs {
  public:
    bool IsNtPlatform() override {
        OSVERSIONINFOA info{};
        info.dwOSVersionInfoSize = sizeof(info);  // 148 bytes
        // The call's result is not examined: a zeroed platform id reads as the 9x line.
#if defined(_MSC_VER)
#pragma warning(suppress : 4996)
#endif
        GetVersionExA(&info);
        return info.dwPlatformId == VER_PLATFORM_WIN32_NT;
    }

    Handle OpenGiveIo() override {
        HANDLE device = CreateFileA("\\\\.\\giveio", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        return device == INVALID_HANDLE_VALUE ? nullptr : device;
    }

    void CloseDevice(Handle device) override {
        CloseHandle(device);
    }

    Handle LoadPciDebug() override {
        // The bare name keeps the system's search for the library where it is installed
        // (the program's folder, the system folder), but never the current directory,
        // where anyone could plant a library of that name. Where the system knows the
        // search flags (AddDllDirectory is their mark: Windows 8, or 7 with KB2533623)
        // they say so for this one load. Elsewhere an empty DLL directory takes the
        // current directory out; Wine does not honour that, so it relies on the flags.
        HMODULE kernel = GetModuleHandleA("kernel32.dll");
        if (GetProcAddress(kernel, "AddDllDirectory") != nullptr)
            return LoadLibraryExA("PCIDEBUG.DLL", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        using SetDllDirectoryFn = BOOL(WINAPI*)(LPCSTR);
        const auto setDllDirectory = reinterpret_cast<SetDllDirectoryFn>(
            reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDllDirectoryA")));
        if (setDllDirectory != nullptr) setDllDirectory("");
        return LoadLibraryA("PCIDEBUG.DLL");
    }

    void FreePciDebug(Handle library) override {
        FreeLibrary(static_cast<HMODULE>(library));
    }

    Proc FindExport(Handle library, const char* name) override {
        return reinterpret_cast<Proc>(GetProcAddress(static_cast<HMODULE>(library), name));
    }

    std::int32_t CallGetDllStatus(Proc getdllstatus) override {
        return static_cast<std::int32_t>(reinterpret_cast<GetDllStatusFn>(getdllstatus)());
    }

    std::uint32_t CallIoReadChar(Proc ioReadChar, std::uint32_t port) override {
        return reinterpret_cast<IoReadCharFn>(ioReadChar)(port);
    }

    void CallIoWriteChar(Proc ioWriteChar, std::uint32_t port, std::uint32_t value) override {
        reinterpret_cast<IoWriteCharFn>(ioWriteChar)(port, value);
    }

    PortReadRoutine DirectRead() override {
        return DirectIn;
    }
    PortWriteRoutine DirectWrite() override {
        return DirectOut;
    }
};

}  // namespace

WinPortOs& RealWinPortOs() {
    static Win32PortOs os;
    return os;
}
