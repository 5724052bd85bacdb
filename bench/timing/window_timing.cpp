// SPDX-License-Identifier: MIT
// lamero.exe timed from outside, as a user sees it: the sine test source running with the
// window shown, its frame counter read from the status bar once a second. Prints the
// passes per second over the whole span and per second (least and most), and the
// program's memory (private bytes and working set) at the start and the end of the span
// and at its largest. For Wine under a display (xvfb-run).
//   lamero-window-timing LAMERO.EXE [SECONDS]   (default 20)
#include <windows.h>
// After windows.h, whose types it needs.
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "tests/win32/remote_window.h"

namespace {

// The frame counter panel.
long long Frames(DWORD processId, HWND bar) {
    return std::wcstoll(PanelText(processId, bar, 1).c_str(), nullptr, 10);
}

struct Memory {
    SIZE_T privateBytes = 0, workingSet = 0;
};

Memory MemoryOf(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(process, &counters, sizeof counters);
    return {counters.PagefileUsage, counters.WorkingSetSize};
}

unsigned long long KiB(SIZE_T bytes) {
    return static_cast<unsigned long long>(bytes) / 1024;
}

int Fail(const char* what) {
    std::fprintf(stderr, "lamero-window-timing: %s\n", what);
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return Fail("usage: lamero-window-timing LAMERO.EXE [SECONDS]");
    const int seconds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 20;
    std::wstring line = L"\"" + std::wstring(argv[1]) + L"\" --simulate";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return Fail("lamero.exe did not start");
    WaitForInputIdle(info.hProcess, 60000);
    HWND frame = nullptr;
    for (int i = 0; i < 600 && frame == nullptr; ++i) {
        frame = FindWindowW(nullptr, Caption);
        if (frame == nullptr) Sleep(100);
    }
    if (frame == nullptr) return Fail("no window");
    HWND bar = FindChild(frame, L"msctls_statusbar32", L"");
    PostMessageW(FindChild(frame, L"Button", L"正弦波"), BM_CLICK, 0, 0);
    // Start runs the whole loop inside its handler: posted, not sent.
    PostMessageW(FindChild(frame, L"Button", L"Start"), BM_CLICK, 0, 0);
    for (int i = 0; i < 600 && Frames(info.dwProcessId, bar) == 0; ++i) Sleep(100);
    // A second for the run to settle, then the span.
    Sleep(1000);
    long long first = Frames(info.dwProcessId, bar), previous = first;
    const Memory start = MemoryOf(info.hProcess);
    Memory largest = start, last = start;
    double least = 1e300, most = 0;
    LARGE_INTEGER frequency, begin, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    LARGE_INTEGER before = begin;
    for (int s = 0; s < seconds; ++s) {
        Sleep(1000);
        const long long frames = Frames(info.dwProcessId, bar);
        QueryPerformanceCounter(&now);
        const double rate = static_cast<double>(frames - previous) *
                            static_cast<double>(frequency.QuadPart) /
                            static_cast<double>(now.QuadPart - before.QuadPart);
        least = std::min(least, rate);
        most = std::max(most, rate);
        previous = frames;
        before = now;
        last = MemoryOf(info.hProcess);
        largest.privateBytes = std::max(largest.privateBytes, last.privateBytes);
        largest.workingSet = std::max(largest.workingSet, last.workingSet);
    }
    const double span = static_cast<double>(now.QuadPart - begin.QuadPart) /
                        static_cast<double>(frequency.QuadPart);
    std::printf(
        "sine passes/s with the window shown: %.1f over %.1f s (%lld passes); "
        "per second %.1f to %.1f\n",
        static_cast<double>(previous - first) / span, span, previous - first, least, most);
    std::printf(
        "memory, private / working set (kB): start %llu / %llu, end %llu / %llu, "
        "largest %llu / %llu\n",
        KiB(start.privateBytes), KiB(start.workingSet), KiB(last.privateBytes),
        KiB(last.workingSet), KiB(largest.privateBytes), KiB(largest.workingSet));
    PostMessageW(FindChild(frame, L"Button", L"Stop"), BM_CLICK, 0, 0);
    Sleep(500);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    WaitForSingleObject(info.hProcess, 30000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code == 0 ? 0 : Fail("lamero.exe did not end cleanly");
}
