#include "texts/texts.h"

namespace {

struct Row {
    Text id;
    const char* japanese;
    const char* english;
};

// One row per text, in the order of Text.
constexpr Row Rows[] = {
    {Text::ConnectBoard, "FPGA基板を接続してください", "connect the FPGA board"},
    {Text::ErrorCaption, "エラー", "error"},
    {Text::PortNotOpen, "パラレルポートがオープンしていません", "no printer port could be opened"},
    {Text::PortOpened, "パラレルポートをオープンしました", "printer port opened"},
    {Text::XcfFound, "Spartan3とXCFが見つかりました", "board found: Spartan3 with XCF"},
    {Text::FpgaFound, "Spartan3が見つかりました", "board found: Spartan3"},
    {Text::NotSupported, "対応していないデバイスの接続です",
     "an unsupported device is on the JTAG chain"},
    {Text::NoDevice, "デバイスが見つかりません", "no device found"},
    {Text::CheckWiring, "ターゲットボードの配線と電源を確認してください",
     "no device found: check the target board's wiring and power"},
    {Text::Configure, "FPGAのコンフィギュレーションを行ってください",
     "the FPGA is blank: configure it with the FFT design"},
    {Text::BlankCaption, "FPGAがブランクです", "the FPGA is blank"},
    {Text::NotConfigured, "FPGAがコンフィギュレーションされていません",
     "the FPGA is not configured"},
    {Text::NotWorking, "FPGAが正しく動作していません",
     "the FPGA does not answer as the FFT design does"},
    {Text::Recognised, "FPGAを認識しました", "FPGA recognised"},
    {Text::Ready, "準備完了", "ready"},
    {Text::TransformingTestWave, "テスト波形をFFTしています", "transforming a test waveform"},
    {Text::TransformingAd, "AD変換したデータをFFTしています",
     "transforming the A/D converter's samples"},
    {Text::NotDone, "FPGAからFFT完了の応答がありません",
     "the FPGA never reported the transform done"},
};
static_assert(std::size(Rows) == TextCount);

constexpr bool InOrder() {
    for (int i = 0; i < TextCount; ++i) {
        if (Rows[i].id != static_cast<Text>(i)) return false;
    }
    return true;
}
static_assert(InOrder(), "Rows follow the order of Text");

}  // namespace

const char* Japanese(Text text) {
    return Rows[static_cast<int>(text)].japanese;
}

const char* English(Text text) {
    return Rows[static_cast<int>(text)].english;
}

DetectionTexts TextsFor(const StartOutcome& outcome) {
    DetectionTexts texts;
    if (outcome.chain == BoardChain::FpgaWithXcf) texts.chain = Text::XcfFound;
    if (outcome.chain == BoardChain::Fpga) texts.chain = Text::FpgaFound;
    switch (outcome.outcome) {
        case Outcome::NotSupported:
            texts.box = Text::NotSupported;
            break;
        case Outcome::NothingAnswering:
            // Nothing answers: the wiring and the power are what to look at first.
            texts.box = Text::CheckWiring;
            texts.caption = Text::NoDevice;
            break;
        case Outcome::Blank:
            texts.box = Text::Configure;
            texts.caption = Text::BlankCaption;
            texts.status = Text::NotConfigured;
            break;
        case Outcome::OtherDesign:
            texts.box = Text::NotWorking;
            texts.status = Text::NotWorking;
            break;
        case Outcome::Found:
        case Outcome::NoPort:
        case Outcome::CableFailed:
            break;
    }
    return texts;
}

bool ReportDetection(const StartOutcome& outcome, DetectionReporter& window) {
    const DetectionTexts texts = TextsFor(outcome);
    if (texts.chain) window.SetBoardStatus(Japanese(*texts.chain));
    if (texts.box) {
        // The status text is set once the user has dismissed the box.
        window.ShowMessageBox(Japanese(*texts.box), Japanese(texts.caption));
        window.SetBoardStatus(Japanese(texts.status));
    }
    return outcome.outcome == Outcome::Found;
}
