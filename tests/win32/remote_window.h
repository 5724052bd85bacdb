// SPDX-License-Identifier: MIT
// lamero.exe's window seen from another process, as a user's tools see it: texts and
// classes of its windows, a child found by them, and a status panel's text read across
// the process boundary.
#pragma once

#include <windows.h>
// After windows.h, whose types it needs.
#include <commctrl.h>

#include <cwchar>
#include <string>

inline constexpr const wchar_t* Caption = L"ラメロ制御プログラム Version1.1";

inline std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

inline std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// The first child of frame of class cls (any case) with the text text.
inline HWND FindChild(HWND frame, const wchar_t* cls, const wchar_t* text) {
    for (HWND child = GetWindow(frame, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        if (_wcsicmp(ClassOf(child).c_str(), cls) == 0 && TextOf(child) == text) return child;
    return nullptr;
}

// A status panel's text, through a buffer in the program's own memory: the bar writes the
// text at the address it is given, in its process.
inline std::wstring PanelText(DWORD processId, HWND bar, int panel) {
    HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process == nullptr) return L"<OpenProcess failed>";
    constexpr SIZE_T Size = 512 * sizeof(wchar_t);
    void* remote = VirtualAllocEx(process, nullptr, Size, MEM_COMMIT, PAGE_READWRITE);
    std::wstring text(512, L'\0');
    SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(remote));
    SIZE_T read = 0;
    ReadProcessMemory(process, remote, text.data(), Size, &read);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    text.resize(wcsnlen(text.c_str(), 511));
    return text;
}
