// SPDX-License-Identifier: MIT
// lamero.exe against the Linux window, the same user's actions on both: the sine test
// source, single shot, Start; the noise source, Start; the window closed once the second
// run has ended. The port accesses that --trace echoes must be the same, apart from how
// many times the wait for the transform read the busy status (that depends on how fast
// the host polls), and the 600 x 550 image must show the same pixels on the screen after
// each pass.
//
// cross_check.sh runs the Linux window first and leaves its trace and screen captures of
// its image in the folder it names; this program runs lamero.exe under Wine on a display
// of its own and compares. Arguments: LAMERO.EXE FOLDER [gtest options].
#include <windows.h>
// After windows.h, whose types it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/win32/remote_window.h"
#include "tests/win32/trace_normalise.h"

namespace {

using namespace tracecheck;

std::wstring ProgramPath;
std::wstring Folder;

constexpr int ImageLeft = 8, ImageTop = 8, ImageWidth = 600, ImageHeight = 550;

HWND FindStatusBar(HWND frame) {
    return FindWindowExW(frame, nullptr, STATUSCLASSNAMEW, nullptr);
}

// Pixels as 0xRRGGBB, row by row from the top.
using Pixels = std::vector<std::uint32_t>;

// The image's pixels as they show on the screen.
Pixels ScreenImage(HWND frame) {
    POINT origin{ImageLeft, ImageTop};
    ClientToScreen(frame, &origin);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = ImageWidth;
    info.bmiHeader.biHeight = -ImageHeight;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    Pixels pixels;
    if (bitmap != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, ImageWidth, ImageHeight, screen, origin.x, origin.y, SRCCOPY)) {
            GdiFlush();
            const auto* p = static_cast<const std::uint32_t*>(bits);
            pixels.assign(p, p + ImageWidth * ImageHeight);
            for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// A binary PPM (P6, 8 bits a channel) of the image's size, as ImageMagick writes it.
Pixels ReadPpm(const std::wstring& path, std::string& error) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    if (!in || magic != "P6" || width != ImageWidth || height != ImageHeight || maximum != 255) {
        error = "not a 600 x 550 P6 file with 8-bit channels";
        return {};
    }
    std::string bytes(static_cast<std::size_t>(width) * height * 3, '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        error = "short file";
        return {};
    }
    Pixels pixels(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const auto channel = [&](std::size_t k) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i * 3 + k]));
        };
        pixels[i] = channel(0) << 16 | channel(1) << 8 | channel(2);
    }
    return pixels;
}

// The runs, one pass each with single shot on: the sine source's first frame (all
// zeros: the plot's floor, the axes and the labels) and then the noise source's first
// frame (a line through every bin). Each leaves the Linux window's image in its file.
struct Pass {
    const wchar_t* source;
    const wchar_t* linuxImage;
};
constexpr Pass Passes[] = {{L"正弦波", L"linux-sine.ppm"}, {L"ノイズ", L"linux-noise.ppm"}};
constexpr int PassCount = 2;

// lamero.exe's runs, made once for both comparisons.
struct Run {
    bool ran = false;
    std::string failure;
    std::vector<std::string> trace;
    // Per pass: the Linux window's image, and lamero.exe's last capture (the first that
    // matched the Linux image, if one did).
    Pixels linuxImages[PassCount], pixels[PassCount];
};
Run Win32Run;

void RunLamero() {
    Run& run = Win32Run;
    for (int i = 0; i < PassCount; ++i) {
        std::string error;
        run.linuxImages[i] = ReadPpm(Folder + L"\\" + Passes[i].linuxImage, error);
        if (run.linuxImages[i].empty()) {
            run.failure = "the Linux window's image: " + error;
            return;
        }
    }
    // The pointer away from the image, whose read-out follows it.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);

    // Standard output to a file, as a shell's redirection would send it.
    const std::wstring tracePath = Folder + L"\\win32.trace";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileW(tracePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        run.failure = "cannot create win32.trace";
        return;
    }
    std::wstring line = L"\"" + ProgramPath + L"\" --simulate --trace";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    const bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &info) != 0;
    CloseHandle(out);
    if (!started) {
        run.failure = "lamero.exe did not start";
        return;
    }
    const auto waitFor = [&](auto done, int seconds) {
        for (int i = 0; i < seconds * 10; ++i) {
            if (done()) return true;
            if (WaitForSingleObject(info.hProcess, 100) != WAIT_TIMEOUT) return false;
        }
        return static_cast<bool>(done());
    };
    HWND frame = nullptr;
    const bool shown = waitFor(
        [&] {
            frame = FindWindowW(nullptr, Caption);
            return frame != nullptr && IsWindowVisible(frame);
        },
        60);
    HWND start = shown ? FindChild(frame, L"Button", L"Start") : nullptr;
    HWND port = shown ? FindChild(frame, L"Button", L"0x378") : nullptr;
    HWND rate = shown ? FindChild(frame, L"Button", L"1kHz") : nullptr;
    HWND bar = shown ? FindStatusBar(frame) : nullptr;
    HWND sources[PassCount] = {};
    for (int i = 0; i < PassCount && shown; ++i)
        sources[i] = FindChild(frame, L"Button", Passes[i].source);
    if (start == nullptr || port == nullptr || rate == nullptr || bar == nullptr ||
        sources[0] == nullptr || sources[1] == nullptr) {
        run.failure = "no window with its controls";
    } else {
        // The sine source (the rate group goes grey), single shot by its key, Start:
        // posted, as Start's handler runs the whole loop. The frame counter shows the pass;
        // the port group, grey during the run, comes back when it has ended.
        PostMessageW(sources[0], BM_CLICK, 0, 0);
        const bool selected = waitFor([&] { return !IsWindowEnabled(rate); }, 30);
        PostMessageW(frame, WM_KEYDOWN, 'S', 0);
        PostMessageW(start, BM_CLICK, 0, 0);
        bool ended = selected && waitFor(
                                     [&] {
                                         return PanelText(info.dwProcessId, bar, 1) == L"1" &&
                                                IsWindowEnabled(port);
                                     },
                                     60);
        for (int i = 0; ended && i < PassCount; ++i) {
            if (i > 0) {
                // The next source and Start again: the plot changes with the pass, and the
                // port group comes back once the run has ended.
                PostMessageW(sources[i], BM_CLICK, 0, 0);
                PostMessageW(start, BM_CLICK, 0, 0);
                ended = waitFor([&] { return ScreenImage(frame) != run.pixels[i - 1]; }, 30) &&
                        waitFor([&] { return IsWindowEnabled(port); }, 30);
                if (!ended) break;
            }
            // The paint reaches the screen after the run; a few seconds for it.
            waitFor(
                [&] {
                    run.pixels[i] = ScreenImage(frame);
                    return run.pixels[i] == run.linuxImages[i];
                },
                10);
        }
        if (!ended) run.failure = "a single-shot run did not end with its frame";
        PostMessageW(frame, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(info.hProcess, 30000) == WAIT_TIMEOUT) {
        TerminateProcess(info.hProcess, 99);
        if (run.failure.empty()) run.failure = "lamero.exe did not close";
    }
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    if (code != 0 && run.failure.empty())
        run.failure = "lamero.exe ended with " + std::to_string(code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    run.trace = ReadLines(tracePath);
    run.ran = run.failure.empty();
}

class CrossCheckTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { RunLamero(); }
};

TEST_F(CrossCheckTest, TheTraceIsTheLinuxWindowsApartFromTheBusyPolls) {
    ASSERT_TRUE(Win32Run.ran) << Win32Run.failure;
    const std::vector<std::string> linuxTrace = ReadLines(Folder + L"\\linux.trace");
    ASSERT_FALSE(linuxTrace.empty()) << "no trace from the Linux window";
    const Normalised a = Normalise(linuxTrace);
    const Normalised b = Normalise(Win32Run.trace);
    std::printf(
        "Linux window: %zu trace lines, %d busy status reads in %d waits, %zu lines without them\n",
        linuxTrace.size(), a.busyPolls, a.waits, a.lines.size());
    std::printf(
        "lamero.exe:   %zu trace lines, %d busy status reads in %d waits, %zu lines without them\n",
        Win32Run.trace.size(), b.busyPolls, b.waits, b.lines.size());
    // One wait in each pass.
    EXPECT_EQ(a.waits, PassCount);
    EXPECT_EQ(b.waits, PassCount);
    const long long at = FirstDifference(a.lines, b.lines);
    EXPECT_EQ(at, -1) << "the traces part at line " << at + 1 << " (busy polls taken out)\n"
                      << "Linux window:\n"
                      << Around(a.lines, at) << "lamero.exe:\n"
                      << Around(b.lines, at);
}

TEST_F(CrossCheckTest, TheImageShowsTheLinuxWindowsPixels) {
    ASSERT_TRUE(Win32Run.ran) << Win32Run.failure;
    for (int i = 0; i < PassCount; ++i) {
        SCOPED_TRACE(testing::Message() << "pass " << i + 1);
        const Pixels& fromLinux = Win32Run.linuxImages[i];
        const Pixels& pixels = Win32Run.pixels[i];
        ASSERT_EQ(pixels.size(), fromLinux.size()) << "no capture of lamero.exe's image";
        std::size_t differing = 0, first = 0;
        for (std::size_t k = 0; k < fromLinux.size(); ++k) {
            if (pixels[k] == fromLinux[k]) continue;
            if (differing++ == 0) first = k;
        }
        EXPECT_EQ(differing, 0u) << "first at x " << first % ImageWidth << ", y "
                                 << first / ImageWidth << ": lamero.exe " << std::hex
                                 << pixels[first] << ", the Linux window " << fromLinux[first];
        // A capture of the plot, not of an empty screen: background, grid, labels, lines.
        EXPECT_GT(std::set<std::uint32_t>(fromLinux.begin(), fromLinux.end()).size(), 3u);
    }
    // The second frame is not the first: the passes plot different spectra.
    EXPECT_NE(Win32Run.linuxImages[0], Win32Run.linuxImages[1]);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        fputs("usage: cross_check_tests LAMERO.EXE FOLDER [gtest options]\n", stderr);
        return 2;
    }
    ProgramPath = argv[1];
    Folder = argv[2];
    return RUN_ALL_TESTS();
}
