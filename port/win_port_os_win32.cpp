// SPDX-License-Identifier: MIT
// The Win32 system under the Windows back-end choice. Built only for Windows.
#include <windows.h>

#if defined(_MSC_VER) || defined(__MINGW32__)
#include <intrin.h>
#endif

#include <string>

#include "port/win_select.h"

namespace {

using GetDllStatusFn = DWORD(WINAPI*)();
using IoReadCharFn = DWORD(WINAPI*)(DWORD);
using IoWriteCharFn = DWORD(WINAPI*)(DWORD, DWORD);
using IsInpOutDriverOpenFn = BOOL(WINAPI*)();
using Inp32Fn = short(WINAPI*)(short);
using Out32Fn = void(WINAPI*)(short, short);

// The processor's byte input and output; allowed on the 9x line, and on the NT line
// while the giveio device is open.
std::uint8_t DirectIn(std::uint16_t port) {
    return __inbyte(port);
}
void DirectOut(std::uint16_t port, std::uint8_t value) {
    __outbyte(port, value);
}

// The text a call of the "fill this buffer" kind wrote, or nothing when it failed or the
// buffer was too short (the result is then the size it needs).
std::string Filled(const char* buffer, DWORD length) {
    return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

// A folder's name as the system resolves it (full, long names, no trailing separator),
// in lower case, so that two spellings of one folder compare equal.
std::string FolderName(std::string path) {
    char buffer[MAX_PATH];
    if (std::string full =
            Filled(buffer, GetFullPathNameA(path.c_str(), MAX_PATH, buffer, nullptr));
        !full.empty())
        path = full;
    if (std::string longName = Filled(buffer, GetLongPathNameA(path.c_str(), buffer, MAX_PATH));
        !longName.empty())
        path = longName;
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    CharLowerBuffA(path.data(), static_cast<DWORD>(path.size()));
    return path;
}

std::string FolderOf(HMODULE module) {
    char buffer[MAX_PATH];
    const std::string path = Filled(buffer, GetModuleFileNameA(module, buffer, MAX_PATH));
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : FolderName(path.substr(0, slash + 1));
}

// Whether the library was loaded from the current directory while that directory is
// none of the program's folder, the system folders and the Windows folder, which the
// safe search looks in anyway. A name that cannot be read counts as the current
// directory: the library is then refused, not trusted.
bool CameFromTheCurrentDirectoryAlone(HMODULE library) {
    char buffer[MAX_PATH];
    const std::string from = FolderOf(library);
    const std::string current = Filled(buffer, GetCurrentDirectoryA(MAX_PATH, buffer));
    if (from.empty() || current.empty()) return true;
    if (from != FolderName(current)) return false;
    const std::string windows = Filled(buffer, GetWindowsDirectoryA(buffer, MAX_PATH));
    const std::string searched[] = {
        FolderOf(nullptr),
        Filled(buffer, GetSystemDirectoryA(buffer, MAX_PATH)),
        windows,
        windows.empty() ? std::string() : windows + "\\system",
    };
    for (const std::string& folder : searched)
        if (!folder.empty() && from == FolderName(folder)) return false;
    return true;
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

    Handle LoadPortLibrary(const char* name) override {
        // The bare name keeps the system's search for the library where it is installed:
        // the program's folder, the system folders, the Windows folder, PATH. An empty
        // DLL directory takes the current directory out of that search, where anyone
        // could plant a library of that name (the call is missing before XP SP1).
        HMODULE kernel = GetModuleHandleA("kernel32.dll");
        using SetDllDirectoryFn = BOOL(WINAPI*)(LPCSTR);
        const auto setDllDirectory = reinterpret_cast<SetDllDirectoryFn>(
            reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDllDirectoryA")));
        if (setDllDirectory != nullptr) setDllDirectory("");
        HMODULE library = LoadLibraryA(name);
        // Wine keeps the current directory in the search all the same, as do systems
        // without the call: a library that came from there is freed and counts as absent,
        // unless that directory is one the search has anyway (the program's folder).
        if (library != nullptr && CameFromTheCurrentDirectoryAlone(library)) {
            FreeLibrary(library);
            return nullptr;
        }
        return library;
    }

    void FreePortLibrary(Handle library) override {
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

    bool CallIsInpOutDriverOpen(Proc isInpOutDriverOpen) override {
        return reinterpret_cast<IsInpOutDriverOpenFn>(isInpOutDriverOpen)() != FALSE;
    }

    std::uint16_t CallInp32(Proc inp32, std::uint16_t port) override {
        return static_cast<std::uint16_t>(
            reinterpret_cast<Inp32Fn>(inp32)(static_cast<short>(port)));
    }

    void CallOut32(Proc out32, std::uint16_t port, std::uint16_t value) override {
        reinterpret_cast<Out32Fn>(out32)(static_cast<short>(port), static_cast<short>(value));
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
