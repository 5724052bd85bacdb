#include "board/detect.h"

#include <cstdint>

#include "board/board.h"
#include "jtag/jtag.h"

namespace {

const char* const UnsupportedText = "対応していないデバイスの接続です";
const char* const ErrorCaption = "エラー";
const char* const NoDeviceText = "デバイスが見つかりません";
const char* const CheckWiringText = "ターゲットボードの配線と電源を確認してください";
const char* const ConfigureText = "FPGAのコンフィギュレーションを行ってください";
const char* const BlankCaption = "FPGAがブランクです";
const char* const NotConfiguredText = "FPGAがコンフィギュレーションされていません";
const char* const NotWorkingText = "FPGAが正しく動作していません";
const char* const XcfFoundText = "Spartan3とXCFが見つかりました";
const char* const FpgaFoundText = "Spartan3が見つかりました";

// The box comes first; the status text is set once the user has dismissed it.
bool Fail(DetectionReporter& window, const char* text, const char* caption, const char* status) {
    window.ShowMessageBox(text, caption);
    window.SetBoardStatus(status);
    return false;
}

}  // namespace

bool DetectBoard(DetectionReporter& window) {
    // All ones puts every device in BYPASS. The FPGA sits nearest TDO, so capture bits
    // 0-5 are its instruction capture, 6-13 the XCF's when present; every bit past the
    // chain's instruction length (at most 14) is one of the ones shifted in at TDI.
    std::uint8_t out[32];
    std::uint8_t cap[32];
    for (std::uint8_t& b : out) b = 1;
    TapReset();
    ShiftIr(out, cap, 32);
    // A cable that failed has nothing to say about the board; the caller reports it.
    if (!DeliverCaptures()) return false;

    for (int i = 14; i < 32; ++i) {
        if (cap[i] == 0) return Fail(window, UnsupportedText, ErrorCaption, NoDeviceText);
    }
    // Every instruction capture reads 1 in bit 0 and 0 in bit 1.
    if (cap[0] != 1 || cap[1] != 0) {
        ReportNothingAnswering(window);
        return false;
    }
    if (cap[6] == 1 && cap[7] == 0) {
        window.SetBoardStatus(XcfFoundText);
        SetChainConfig(true);
    } else if (cap[6] == 1 && cap[7] == 1) {
        window.SetBoardStatus(FpgaFoundText);
        SetChainConfig(false);
    } else {
        return Fail(window, UnsupportedText, ErrorCaption, NoDeviceText);
    }
    // Instruction capture bit 5 of the FPGA is its configuration-done indication.
    if (cap[5] == 0) return Fail(window, ConfigureText, BlankCaption, NotConfiguredText);
    if (BoardIsAlive()) return true;
    if (!DeliverCaptures()) return false;
    return Fail(window, NotWorkingText, ErrorCaption, NotWorkingText);
}

void ReportNothingAnswering(DetectionReporter& window) {
    Fail(window, CheckWiringText, NoDeviceText, NoDeviceText);
}
