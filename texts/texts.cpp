// SPDX-License-Identifier: MIT
#include "texts/texts.h"

#include <charconv>

namespace {

// One entry of the text table: the enumerator it belongs to and the window's and lamero-capture's
// string for it. Both strings are literals with static storage, so the pointers Japanese and
// English return stay valid for the whole run.
struct Row {
    // Lookups never read this field; they index Rows by the enumerator's value. It is kept so that
    // InOrder can prove at compile time that row i really is the text whose value is i.
    Text id;
    // UTF-8, byte for byte as the window shows it; any %1 and %2 in it are left for Fill to
    // replace.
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
    {Text::XvcConnected, "XVCケーブル %1 に接続しました", "connected to the XVC cable %1"},
    {Text::XvcNoCommunication, "XVCケーブル %1 と通信できません",
     "no communication with the XVC cable %1"},
    {Text::XvcUnreachable,
     "XVCサーバ %1 に接続できません。サーバが起動しているか、"
     "ホスト名とポート番号を確認してください",
     "cannot connect to the XVC server %1: check that the server runs, and the host name "
     "and the port"},
    {Text::XvcTimeout,
     "XVCサーバ %1 から応答がありません。サーバとJTAGケーブル、"
     "ネットワークを確認してください",
     "no answer from the XVC server %1: check the server, the JTAG cable and the network"},
    {Text::XvcStalled,
     "XVCサーバ %1 との通信が途中で止まりました。サーバとJTAGケーブル、"
     "ネットワークを確認してください",
     "the exchange with the XVC server %1 stopped midway: check the server, the JTAG cable "
     "and the network"},
    {Text::XvcClosed,
     "XVCサーバ %1 が接続を切断しました。サーバが動作しているか、"
     "ほかのプログラムが接続していないかを確認してください",
     "the XVC server %1 closed the connection: check that it runs and that no other program "
     "is connected"},
    {Text::XvcMalformed,
     "XVCサーバ %1 の応答が正しくありません。"
     "XVC 1.0のサーバかどうかを確認してください",
     "the XVC server %1 answered wrongly: check that it is an XVC 1.0 server"},
    {Text::XvcVectorTooSmall,
     "XVCサーバ %1 のベクタ長が小さすぎます。"
     "サーバの設定を確認してください",
     "the vector length of the XVC server %1 is too small: check the server's settings"},
    {Text::XvcTckTooFast,
     "XVCサーバ %1 のTCKが速すぎます。FPGAの回路が動作するTCKは%2 MHzまでです。"
     "サーバのTCK周波数の設定を確認してください",
     "the TCK of the XVC server %1 is too fast: the FPGA design runs with TCK up to %2 MHz; "
     "check the server's TCK frequency"},
    {Text::XvcInterrupted, "XVCサーバ %1 との通信を中断しました",
     "the exchange with the XVC server %1 was interrupted"},
    {Text::FtdiOpened, "FTDIケーブル %1 を開きました", "opened the FTDI cable %1"},
    {Text::FtdiNoCommunication, "FTDIケーブル %1 と通信できません",
     "no communication with the FTDI cable %1"},
    {Text::FtdiNoDriver, "FTDIのドライバがありません。FTDIのD2XXドライバをインストールしてください",
     "no FTDI driver: install FTDI's D2XX driver"},
    {Text::FtdiNoDevice, "FTDIケーブル %1 が見つかりません。ケーブルの接続を確認してください",
     "the FTDI cable %1 is not attached: check its USB connection"},
    {Text::FtdiBusy,
     "FTDIケーブル %1 はほかのプログラムが使用中です。そのプログラムを終了してください",
     "the FTDI cable %1 is in use by another program: close that program"},
    {Text::FtdiPermissionDenied,
     "FTDIケーブル %1 を開く権限がありません。udevルール 60-lamero-ftdi.rules を"
     "インストールし、plugdevグループに参加してください",
     "no permission to open the FTDI cable %1: install the udev rule 60-lamero-ftdi.rules "
     "and join the group plugdev"},
    {Text::FtdiNoMpsse,
     "FTDIケーブル %1 のチップにはJTAGに使うMPSSEがありません。"
     "FT2232H、FT232H、FT4232H、FT2232Dのケーブルを使用してください",
     "the chip of the FTDI cable %1 has no MPSSE engine for JTAG: use a cable with an "
     "FT2232H, FT232H, FT4232H or FT2232D"},
    {Text::FtdiLost,
     "FTDIケーブル %1 との通信が途絶えました。ケーブルが抜けていないか確認してください",
     "the FTDI cable %1 stopped answering: check that it is still plugged in"},
    {Text::FtdiTckTooFast,
     "FTDIケーブル %1 のTCKが速すぎます。FPGAの回路が動作するTCKは%2 MHzまでです",
     "the TCK asked of the FTDI cable %1 is too fast: the FPGA design runs with TCK up to "
     "%2 MHz"},
    {Text::FtdiNotSynchronised,
     "FTDIケーブル %1 のMPSSEが正しく応答しません。ケーブルを挿し直してください",
     "the MPSSE engine of the FTDI cable %1 answered wrongly: plug the cable in again"},
    {Text::ConfigCaption, "コンフィギュレーション", "configuration"},
    {Text::ConfigFileUnreadable, "ファイル %1 を開けません", "cannot read the file %1"},
    {Text::ConfigFileFolder, "%1 はフォルダです。ビットファイルを選んでください",
     "%1 is a folder, not a .bit file"},
    {Text::ConfigFileNotAFile, "%1 は通常のファイルではありません（デバイスまたはパイプ）",
     "%1 is not a regular file (a device or a pipe): give a .bit file"},
    {Text::ConfigFileTooLarge, "%1 はXC3S200のビットファイルとしては大きすぎます",
     "%1 is larger than any .bit file for the XC3S200"},
    {Text::ConfigNotBitFile, "%1 はビットファイルではありません", "%1 is not a .bit file"},
    {Text::ConfigFileCut, "ビットファイル %1 が途中で切れています",
     "the .bit file %1 is cut short"},
    {Text::ConfigWrongPart, "ビットファイル %1 はXC3S200用ではありません（%2用）",
     "the .bit file %1 is for %2, not for the board's XC3S200"},
    {Text::ConfigNoSyncWord, "ビットファイル %1 にコンフィギュレーションデータがありません",
     "the .bit file %1 holds no configuration data (no sync word)"},
    {Text::ConfigNoFpga, "XC3S200が見つかりません。ボードを確認してください",
     "no XC3S200 where the board has it on the JTAG chain: check the board"},
    {Text::ConfigNoFlash, "XCF02Sが見つかりません",
     "no XCF02S on the JTAG chain: no flash to write"},
    {Text::ConfigTooLargeForFlash, "ビットファイル %1 がXCF02Sの容量を超えています",
     "the bitstream of %1 does not fit the XCF02S"},
    {Text::ConfigNeedsJtagClock,
     "ビットファイル %1 はXCF用です（スタートアップクロックがCCLK）。"
     "JTAG用（JtagClk）のビットファイルを選んでください",
     "the .bit file %1 starts up on CCLK, as the flash wants: to load through JTAG, take "
     "one made with StartUpClk:JtagClk"},
    {Text::ConfigNeedsCclk,
     "ビットファイル %1 はJTAG用です（スタートアップクロックがJtagClk）。"
     "XCF用（CCLK）のビットファイルを選んでください",
     "the .bit file %1 starts up on the JTAG clock and would not start from the flash: "
     "write one made with StartUpClk:Cclk"},
    {Text::ConfigCableCannot, "このケーブルではコンフィギュレーションできません",
     "this cable cannot configure the board"},
    {Text::ConfigNotCleared, "FPGAのコンフィギュレーションメモリをクリアできません",
     "the FPGA did not clear its configuration memory (INIT stayed low)"},
    {Text::ConfigCrcError, "FPGAがCRCエラーを報告しました。ビットファイルを確認してください",
     "the FPGA reported a CRC error and stays blank: check the .bit file"},
    {Text::ConfigNotDone, "FPGAのコンフィギュレーションが完了しません",
     "the FPGA did not finish its configuration (DONE stayed low) and stays blank"},
    {Text::ConfigEraseFailed, "XCFの消去に失敗しました", "the XCF flash did not finish its erase"},
    {Text::ConfigProgramFailed, "XCFへの書き込みに失敗しました",
     "the XCF flash did not finish programming a block"},
    {Text::ConfigVerifyFailed, "XCFのベリファイに失敗しました（%1バイト目）",
     "the XCF flash reads back differently from the file at byte %1; the FPGA was not loaded "
     "from it"},
    {Text::ConfigWriteProtected, "XCFが書き込み禁止になっています。XCFは変更していません",
     "the XCF flash is write-protected; it was left as it was"},
    {Text::ConfigCancelledBlank, "コンフィギュレーションを中止しました。FPGAはブランクです",
     "configuration cancelled: the FPGA is left blank"},
    {Text::ConfigCancelledReloaded,
     "コンフィギュレーションを中止しました。FPGAはXCFのデザインを読み込み直しました",
     "configuration cancelled: the FPGA loaded the design in the flash again"},
    {Text::ConfigCancelledFlashIncomplete,
     "コンフィギュレーションを中止しました。XCFには完全なデザインがありません。"
     "FPGAはこれまでのデザインのままです",
     "configuration cancelled: the flash holds no complete design; the FPGA keeps what it "
     "ran"},
    {Text::ConfigCancelledFlashUnverified,
     "コンフィギュレーションを中止しました。XCFにはデザイン全体が書き込まれています"
     "（ベリファイ未完了）。次の電源投入でFPGAはそれを読み込みます。"
     "FPGAは今はこれまでのデザインのままです",
     "configuration cancelled: the whole design is in the flash, not verified, and the "
     "FPGA loads it at the next power-up; until then the FPGA keeps what it ran"},
    {Text::ConfigFpgaDone, "FPGAのコンフィギュレーションが完了しました", "the FPGA is configured"},
    {Text::ConfigFlashDone, "XCFへの書き込みが完了しました",
     "the XCF flash is written and verified, and the FPGA loaded from it"},
    {Text::ConfigStepLoad, "FPGAにデータを転送しています", "loading the FPGA"},
    {Text::ConfigStepErase, "XCFを消去しています", "erasing the flash"},
    {Text::ConfigStepProgram, "XCFに書き込んでいます", "programming the flash"},
    {Text::ConfigStepVerify, "XCFをベリファイしています", "verifying the flash"},
    {Text::ConfigStepStart, "FPGAを起動しています", "starting the FPGA"},
    {Text::ApplicationTitle, "ラメロ制御プログラム", "lamero control program"},
    {Text::WindowTitle, "ラメロ制御プログラム Version1.1", "lamero control program Version1.1"},
    {Text::StartButton, "Start", "Start"},
    {Text::StopButton, "Stop", "Stop"},
    {Text::CancelButton, "キャンセル", "Cancel"},
    {Text::YesButton, "はい", "Yes"},
    {Text::NoButton, "いいえ", "No"},
    {Text::OkButton, "OK", "OK"},
    {Text::WindowNotCreated, "メインウィンドウを作成できません",
     "the main window could not be created"},
    {Text::SampleRateGroup, "サンプリング周波数", "sampling rate"},
    {Text::Rate1k, "1kHz", "1kHz"},
    {Text::Rate2k, "2kHz", "2kHz"},
    {Text::Rate5k, "5kHz", "5kHz"},
    {Text::Rate10k, "10kHz", "10kHz"},
    {Text::Rate20k, "20kHz", "20kHz"},
    {Text::Rate50k, "50kHz", "50kHz"},
    {Text::Rate100k, "100kHz", "100kHz"},
    {Text::WindowGroup, "窓関数", "window"},
    {Text::Rectangular, "方形窓", "rectangular"},
    {Text::Hanning, "ハニング窓", "Hanning"},
    {Text::Hamming, "ハミング窓", "Hamming"},
    {Text::Gauss, "ガウス窓", "Gauss"},
    {Text::SourceGroup, "変換対象", "source"},
    {Text::SourceAd, "AD変換値", "A/D converter"},
    {Text::SourceSine, "正弦波", "sine"},
    {Text::SourcePwm, "PWM", "PWM"},
    {Text::SourceTriangle, "三角波", "triangle"},
    {Text::SourceAm, "AM変調", "AM"},
    {Text::SourceFm, "FM変調", "FM"},
    {Text::SourceNoise, "ノイズ", "noise"},
    {Text::PortGroup, "プリンタポート", "printer port"},
    {Text::Port378, "0x378", "0x378"},
    {Text::Port278, "0x278", "0x278"},
    {Text::Port3BC, "0x3BC", "0x3BC"},
    {Text::PassRate, "%1 sample/sec", "%1 sample/sec"},
    {Text::PeakHold, "ピークホールド", "peak hold"},
    {Text::ClearPeak, "ピークをクリア", "clear the peaks"},
    {Text::DecayMenu, "ピークの減衰", "peak decay"},
    {Text::DecayOff, "減衰なし", "no decay"},
    {Text::Decay10, "10dB/秒", "10dB/s"},
    {Text::Decay30, "30dB/秒", "30dB/s"},
    {Text::AverageMenu, "平均化", "averaging"},
    {Text::AverageOff, "平均なし", "no averaging"},
    {Text::Average4, "4回", "4 frames"},
    {Text::Average16, "16回", "16 frames"},
    {Text::Average64, "64回", "64 frames"},
    {Text::Exponential, "指数平均", "exponential average"},
    {Text::Freeze, "フリーズ", "freeze"},
    {Text::SingleShot, "単発", "single shot"},
    {Text::Level, "レベル表示", "level read-out"},
    {Text::SaveCsv, "CSVで保存...", "save as CSV..."},
    {Text::SavePng, "PNGで保存...", "save as PNG..."},
    {Text::Copy, "クリップボードにコピー", "copy to the clipboard"},
    {Text::Record, "実行を記録...", "record the run..."},
    {Text::Waterfall, "ウォーターフォール...", "waterfall..."},
    {Text::MarkerPeak, "ピーク", "peak"},
    {Text::MarkerPeakDecay, "ピーク↓%1dB/秒", "peak -%1dB/s"},
    {Text::MarkerAverage, "平均%1", "average %1"},
    {Text::MarkerExponential, "指数平均%1", "exponential average %1"},
    {Text::MarkerRecording, "記録中", "recording"},
    {Text::NoFrameToSave, "保存するフレームがありません", "no frame to save"},
    {Text::SaveCsvCaption, "CSVで保存", "save as CSV"},
    {Text::CsvFilter, "CSV (*.csv)", "CSV (*.csv)"},
    {Text::SavePngCaption, "PNGで保存", "save as PNG"},
    {Text::PngFilter, "PNG (*.png)", "PNG (*.png)"},
    {Text::RecordCaption, "実行を記録", "record the run"},
    {Text::NpyFilter, "NumPy (*.npy)", "NumPy (*.npy)"},
    {Text::NotSaved, "ファイルを保存できませんでした", "the file could not be saved"},
    {Text::RecordNotStarted, "記録を始められませんでした", "the recording could not start"},
    {Text::RecordNotSaved, "記録を保存できませんでした", "the recording could not be saved"},
    {Text::Recording, "記録中: %1", "recording: %1"},
    {Text::Recorded, "記録しました: %1 (%2フレーム)", "recorded: %1 (%2 frames)"},
    {Text::RecordAborted, "記録を中止しました", "the recording stopped"},
    {Text::WaterfallTitle, "ウォーターフォール - %1", "waterfall - %1"},
    {Text::ConfigureOffer, "今すぐFPGAのコンフィギュレーションを行いますか？",
     "configure the FPGA now?"},
    {Text::ConfigureMenu, "FPGAのコンフィギュレーション...", "configure the FPGA..."},
    {Text::OpenBitCaption, "ビットファイルを開く", "open a .bit file"},
    {Text::BitFilter, "ビットファイル (*.bit)", ".bit file (*.bit)"},
    {Text::WriteFlashToo,
     "XCFにも書き込みますか？\n書き込むと電源を入れるたびにFPGAがXCFから読み込まれます。"
     "XCF用（CCLK）のビットファイルが必要です",
     "write the XCF flash as well? The FPGA then loads the design from it at every "
     "power-up; this takes a .bit file made with StartUpClk:Cclk"},
    {Text::ConfigCableFailed,
     "コンフィギュレーション中に通信できなくなりました。もう一度行ってください",
     "the cable failed while configuring the board: configure it again"},
    {Text::CableMenu, "ケーブル...", "cable..."},
    {Text::CableCaption, "ケーブル", "cable"},
    {Text::CablePortBase, "ベースアドレス (空欄: ポートの選択どおり)",
     "base address (empty: as the port group chooses)"},
    {Text::CableFtdi, "FTDI USBケーブル", "an FTDI USB cable"},
    {Text::CableXvc, "XVCネットワークケーブル (ホスト:ポート)", "an XVC network cable (host:port)"},
    {Text::CableNoFtdiDevice, "FTDIのデバイスが見つかりません %1", "no FTDI device attached %1"},
    {Text::CableInvalid, "ケーブルの指定が正しくありません\n(%1)",
     "the cable chosen is not valid\n(%1)"},
    {Text::MeasurePanel, "測定パネル", "measurement panel"},
    {Text::Marker1, "マーカーM1", "marker M1"},
    {Text::Marker2, "デルタマーカーM2", "delta marker M2"},
    {Text::ZoomMenu, "ズーム", "zoom"},
    {Text::ZoomIn, "周波数拡大", "zoom in frequency"},
    {Text::ZoomOut, "周波数縮小", "zoom out frequency"},
    {Text::LevelZoomIn, "レベル拡大", "zoom in level"},
    {Text::LevelZoomOut, "レベル縮小", "zoom out level"},
    {Text::ZoomReset, "全体表示", "full view"},
    {Text::FlatTopWindow, "フラットトップ窓", "flat-top window"},
    {Text::BlackmanHarrisWindow, "ブラックマン・ハリス窓", "4-term Blackman-Harris window"},
    {Text::MeasureFundamental, "基本波 %1Hz %2", "fundamental %1Hz %2"},
    {Text::MeasureNone, "信号なし", "no signal"},
    // The panel's labels are the data sheets' abbreviations, as SNR and THD beside them.
    {Text::NoiseDensity, "NSD %1/Hz", "NSD %1/Hz"},
    {Text::BandPower, "M1-M2 %1", "M1-M2 %1"},
    {Text::MarkerReadout, "M1 %1Hz %2", "M1 %1Hz %2"},
    {Text::DeltaReadout, "M2 Δ%1Hz Δ%2dB", "M2 delta %1Hz %2dB"},
    {Text::LevelUnitMenu, "レベルの単位", "level unit"},
    {Text::UnitPlotDb, "dB（表示の目盛）", "dB (the plot's scale)"},
    {Text::UnitDbfs, "dBFS", "dBFS"},
    {Text::UnitDbv, "dBV（実効値）", "dBV (RMS)"},
    {Text::UnitDbm, "dBm（50Ω）", "dBm (50 ohms)"},
    {Text::FullScaleMenu, "フルスケール電圧...", "full-scale voltage..."},
    {Text::FullScalePrompt, "A/Dコンバータのフルスケール入力（ピーク電圧、V）\n現在 %1V",
     "the converter's full-scale input (peak volts)\nnow %1 V"},
    {Text::FullScaleInvalid, "0より大きく1000以下の電圧（V）を入力してください",
     "type a voltage above 0 and at most 1000 V"},
    {Text::BandSpanMenu, "帯域電力の範囲...", "band power span..."},
    {Text::BandSpanPrompt, "帯域電力の範囲（Hz）\n下限:上限（例 1000:2000）、空欄で解除",
     "the band power's span in Hz\nLOW:HIGH (e.g. 1000:2000), empty for none"},
    {Text::BandSpanInvalid,
     "範囲は 下限:上限（Hz、0 ≤ 下限 ≤ 上限、ビンを含む幅）で入力してください",
     "type LOW:HIGH in Hz, 0 <= LOW <= HIGH, holding a bin"},
    {Text::BandSpanPower, "帯域 %1Hz %2", "band %1Hz %2"},
    {Text::NoiseDensityVolts, "NSD %1V/√Hz", "NSD %1V/sqrt(Hz)"},
    {Text::MinHold, "最小値ホールド", "min hold"},
    {Text::MarkerMin, "最小値", "min"},
    {Text::ReferenceMenu, "参照波形", "reference trace"},
    {Text::StoreReference, "表示中の波形を参照にする", "store the trace as the reference"},
    {Text::ClearReference, "参照を消去", "clear the reference"},
    {Text::DifferenceTrace, "差分（波形−参照）", "difference (trace - reference)"},
    {Text::LoadReference, "参照をCSVから読み込む...", "load the reference from CSV..."},
    {Text::SaveReference, "参照をCSVに保存...", "save the reference as CSV..."},
    {Text::NoReference, "参照波形がありません", "no reference trace"},
    {Text::ReferenceNotLoaded, "参照を読み込めませんでした", "the reference was not loaded"},
    {Text::MarkerReference, "参照", "reference"},
    {Text::MarkerDifference, "差分", "difference"},
};
// Together with InOrder this gives one row for each enumerator from 0 to LastText. Adding a Text
// without a row, or a row without a Text, stops the build here instead of shifting every later
// lookup by one.
static_assert(std::size(Rows) == TextCount);

// Runs only inside the static_assert below. It walks the table once and fails on the first row
// whose id differs from its index. For example, swapping the XcfFound and FpgaFound rows puts
// FpgaFound at index 4, where Text value 4 is XcfFound, so the build stops.
constexpr bool InOrder() {
    for (int i = 0; i < TextCount; ++i) {
        // Comparing against the cast index rather than against the previous row also catches a
        // duplicated row, because a duplicate always leaves some later index holding the wrong id.
        if (Rows[i].id != static_cast<Text>(i)) return false;
    }
    return true;
}
// After this check and the size check, Rows[static_cast<int>(t)] is the row of t for every
// enumerator t.
static_assert(InOrder(), "Rows follow the order of Text");

}  // namespace

// Constant-time lookup by the enumerator's value. The caller must pass one of Text's enumerators:
// the index is not range-checked here.
const char* Japanese(Text text) {
    return Rows[static_cast<int>(text)].japanese;
}

// The same row as Japanese, so the two front ends always describe the same event. Placeholders are
// numbered alike in both strings, which lets one Fill call serve either language.
const char* English(Text text) {
    return Rows[static_cast<int>(text)].english;
}

// Any colon in the host is taken as an IPv6 literal and the host is bracketed, so the colon before
// the port cannot be confused with the address's own. Host "::1" with port 2542 gives
// "[::1]:2542"; host "board.local" gives "board.local:2542". An empty host gives ":2542".
std::string XvcAddressText(const std::string& host, std::uint16_t port) {
    const bool v6 = host.find(':') != std::string::npos;
    // std::to_string of a uint16_t is always 0 to 65535 in plain decimal digits, with no sign and
    // no separators.
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Copies the text byte by byte and replaces each %1 with first and each %2 with second, as often
// as they occur. UTF-8 continuation and lead bytes are all 0x80 or above, so they never match '%',
// '1' or '2', and the Japanese passes through intact. For example, "recorded: %1 (%2 frames)" with
// "a.npy" and "12" gives "recorded: a.npy (12 frames)".
std::string Fill(const char* text, const std::string& first, const std::string& second) {
    std::string filled;
    for (const char* c = text; *c != '\0'; ++c) {
        // c[1] exists because c[0] is '%' and not the terminator. A '%' at the very end sees '\0'
        // and is copied as is, and so is a '%' before any other character, such as "%3" or "%%".
        // With second left at its default, a %2 becomes nothing.
        if (c[0] == '%' && (c[1] == '1' || c[1] == '2')) {
            filled += c[1] == '1' ? first : second;
            // Skips the digit; the loop's own increment then moves past it. The inserted text is
            // appended, not rescanned, so a "%2" inside first stays literal.
            ++c;
        } else {
            filled += *c;
        }
    }
    return filled;
}

// Picks the Japanese text for the failure kind, starting from XvcUnreachable, so None and
// Unreachable both read as an unreachable server. It fills %1 with the address and %2 with the
// fastest TCK in MHz. Only XvcTckTooFast holds a %2; in the other texts the figure is simply not
// used.
std::string XvcFailureText(XvcFailure failure, const std::string& address, const std::string& why) {
    Text text = Text::XvcUnreachable;
    switch (failure) {
        case XvcFailure::None:
        case XvcFailure::Unreachable:
            break;
        case XvcFailure::Timeout:
            text = Text::XvcTimeout;
            break;
        case XvcFailure::Stalled:
            text = Text::XvcStalled;
            break;
        case XvcFailure::Closed:
            text = Text::XvcClosed;
            break;
        case XvcFailure::Malformed:
            text = Text::XvcMalformed;
            break;
        case XvcFailure::VectorTooSmall:
            text = Text::XvcVectorTooSmall;
            break;
        case XvcFailure::TckTooFast:
            text = Text::XvcTckTooFast;
            break;
        case XvcFailure::Interrupted:
            text = Text::XvcInterrupted;
            break;
    }
    // The fastest TCK the design takes, with one decimal and a point whatever the locale.
    char mhz[32];
    // Turns the period in nanoseconds into MHz: a 40 ns period gives 1000 / 40 = 25, written as
    // "25.0". std::to_chars ignores the locale, so the decimal point is always '.', which a
    // printf-style call under a comma locale would not give.
    char* end = std::to_chars(mhz, mhz + sizeof mhz, 1000.0 / XvcMinTckPeriodNs,
                              std::chars_format::fixed, 1)
                    .ptr;
    // The cable's own words follow on a new line in brackets, unchanged and unfilled. An empty why
    // still leaves "()" on the second line.
    return Fill(Japanese(text), address, std::string(mhz, end)) + "\n(" + why + ")";
}

// Which name to show is decided by the board description, not by the opened cable. The FTDI name
// is shown as stored, and an XVC server is shown in the bracketed HOST:PORT form of
// XvcAddressText.
std::string HeldCableName(const BoardDescription& board) {
    return board.UsesFtdi() ? board.ftdi : XvcAddressText(board.xvcHost, board.xvcPort);
}

// Chooses the panel 2 text by the same UsesFtdi test as HeldCableName, so text and name always
// agree on the cable's kind.
Text HeldCableOpenedText(const BoardDescription& board) {
    return board.UsesFtdi() ? Text::FtdiOpened : Text::XvcConnected;
}

// Same choice as HeldCableOpenedText, for the text panel 2 shows once the held cable has failed.
Text HeldCableNoCommunicationText(const BoardDescription& board) {
    return board.UsesFtdi() ? Text::FtdiNoCommunication : Text::XvcNoCommunication;
}

// The branch follows cable.IsFtdi(), while the name comes from board.UsesFtdi(). The two are
// expected to agree for a cable opened from that description. The FTDI path passes english on; the
// XVC path builds its English here, because XvcFailureText only writes Japanese.
std::string HeldCableFailureText(const HeldCable& cable, const BoardDescription& board,
                                 bool english) {
    const std::string name = HeldCableName(board);
    if (cable.IsFtdi())
        return FtdiFailureText(cable.FtdiFailureKind(), name, cable.FailureText(), english);
    // lamero-capture's XVC line carries no kind-specific text, only "XVC cable HOST:PORT: " and
    // the cable's words. An XVC server at "[::1]:2542" reports as "XVC cable [::1]:2542: "
    // followed by those words.
    if (english) return "XVC cable " + name + ": " + cable.FailureText();
    return XvcFailureText(cable.XvcFailureKind(), name, cable.FailureText());
}

// Maps each FTDI failure kind to its box text. None, Lost and any value the switch does not list
// leave the switch and get FtdiLost.
Text TextFor(FtdiFailure failure) {
    switch (failure) {
        case FtdiFailure::NoDriver:
            return Text::FtdiNoDriver;
        case FtdiFailure::NoDevice:
            return Text::FtdiNoDevice;
        case FtdiFailure::Busy:
            return Text::FtdiBusy;
        case FtdiFailure::PermissionDenied:
            return Text::FtdiPermissionDenied;
        case FtdiFailure::NoMpsse:
            return Text::FtdiNoMpsse;
        case FtdiFailure::TckTooFast:
            return Text::FtdiTckTooFast;
        case FtdiFailure::NotSynchronised:
            return Text::FtdiNotSynchronised;
        case FtdiFailure::None:
        case FtdiFailure::Lost:
            break;
    }
    return Text::FtdiLost;
}

// Like XvcFailureText, but with a language choice. The highest TCK is MpsseMaxTckHz in MHz with
// one decimal: 30000000 Hz gives "30.0". Only FtdiTckTooFast uses it as %2. In English the reason
// follows on the same line after " (" for lamero-capture; in Japanese it gets a line of its own.
std::string FtdiFailureText(FtdiFailure failure, const std::string& cable, const std::string& why,
                            bool english) {
    const Text text = TextFor(failure);
    char mhz[32];
    char* end =
        std::to_chars(mhz, mhz + sizeof mhz, MpsseMaxTckHz / 1e6, std::chars_format::fixed, 1).ptr;
    // lamero-capture says it in one line; the box gives the reason a line of its own.
    return Fill(english ? English(text) : Japanese(text), cable, std::string(mhz, end)) +
           (english ? " (" : "\n(") + why + ")";
}

// Sets chain from the chain found, independently of the outcome, so a recognised chain is reported
// even when a later step failed. It then fills box, caption and status by outcome. Fields left
// alone keep the struct's defaults: caption ErrorCaption and status NoDevice. Found, NoPort and
// CableFailed leave box empty, so they get no box at all.
DetectionTexts TextsFor(const StartOutcome& outcome) {
    DetectionTexts texts;
    // Any other chain value leaves chain empty, and panel 0 then keeps whatever it showed before.
    if (outcome.chain == BoardChain::FpgaWithXcf) texts.chain = Text::XcfFound;
    if (outcome.chain == BoardChain::Fpga) texts.chain = Text::FpgaFound;
    switch (outcome.outcome) {
        // Keeps the default caption and status, so the box is titled ErrorCaption and panel 0
        // afterwards reads NoDevice.
        case Outcome::NotSupported:
            texts.box = Text::NotSupported;
            break;
        // Here the caption changes to NoDevice, and the status stays at its default NoDevice, so
        // box title and panel 0 agree.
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
        // Box and panel 0 get the same NotWorking text, under the default ErrorCaption.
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

// The order matters: chain goes to panel 0 first, then the modal box, then status, which
// overwrites the chain text once the box is dismissed. Example: Blank on an FpgaWithXcf chain
// shows XcfFound, then box Configure titled BlankCaption, then NotConfigured. Returns true only
// for Found, which shows the chain and no box.
bool ReportDetection(const StartOutcome& outcome, DetectionReporter& window) {
    const DetectionTexts texts = TextsFor(outcome);
    // Skipped when the chain was not recognised, so panel 0 is only touched here for a recognised
    // chain.
    if (texts.chain) window.SetBoardStatus(Japanese(*texts.chain));
    if (texts.box) {
        // The status text is set once the user has dismissed the box.
        window.ShowMessageBox(Japanese(*texts.box), Japanese(texts.caption));
        // Only reached when a box was shown; without a box panel 0 keeps the chain text or what it
        // held before.
        window.SetBoardStatus(Japanese(texts.status));
    }
    return outcome.outcome == Outcome::Found;
}

// File checks made before the board is touched. None, NotBitFile and any value the switch does not
// list give ConfigNotBitFile. The caller fills %1 with the file's name, and for WrongPart %2 with
// the part the file names.
Text TextFor(BitFileProblem problem) {
    switch (problem) {
        case BitFileProblem::Unreadable:
            return Text::ConfigFileUnreadable;
        case BitFileProblem::Folder:
            return Text::ConfigFileFolder;
        case BitFileProblem::NotAFile:
            return Text::ConfigFileNotAFile;
        case BitFileProblem::TooLarge:
            return Text::ConfigFileTooLarge;
        case BitFileProblem::Cut:
            return Text::ConfigFileCut;
        case BitFileProblem::WrongPart:
            return Text::ConfigWrongPart;
        case BitFileProblem::NoSyncWord:
            return Text::ConfigNoSyncWord;
        case BitFileProblem::None:
        case BitFileProblem::NotBitFile:
            break;
    }
    return Text::ConfigNotBitFile;
}

// How a configuration ended, as one text or none. Done and WrongStartupClock depend on the target;
// every other result maps to the same text for either target. A result the switch does not list,
// and a cancel in a state the inner switch does not list, end at the final nullopt.
std::optional<Text> TextFor(const ConfigOutcome& outcome, ConfigTarget target) {
    switch (outcome.result) {
        case ConfigResult::Done:
            // A finished flash write reports that the flash was written, verified and the FPGA
            // loaded from it. A direct load only reports the FPGA configured.
            return target == ConfigTarget::Flash ? Text::ConfigFlashDone : Text::ConfigFpgaDone;
        case ConfigResult::NoFpga:
            return Text::ConfigNoFpga;
        case ConfigResult::WrongPart:
            return Text::ConfigWrongPart;
        case ConfigResult::NoFlash:
            return Text::ConfigNoFlash;
        case ConfigResult::TooLargeForFlash:
            return Text::ConfigTooLargeForFlash;
        case ConfigResult::WrongStartupClock:
            // The file's start-up clock is wrong for where it is going. A JTAG-clock file aimed at
            // the flash asks for a CCLK file; a CCLK file loaded through JTAG asks for a JtagClk
            // file.
            return target == ConfigTarget::Flash ? Text::ConfigNeedsCclk
                                                 : Text::ConfigNeedsJtagClock;
        case ConfigResult::CableCannot:
            return Text::ConfigCableCannot;
        case ConfigResult::CableFailed:
            // No text of its own: the caller reports a cable failure with the cable's texts, such
            // as ConfigCableFailed or HeldCableFailureText.
            return std::nullopt;
        case ConfigResult::NotCleared:
            return Text::ConfigNotCleared;
        case ConfigResult::CrcError:
            return Text::ConfigCrcError;
        case ConfigResult::NotDone:
            return Text::ConfigNotDone;
        case ConfigResult::EraseFailed:
            return Text::ConfigEraseFailed;
        case ConfigResult::ProgramFailed:
            return Text::ConfigProgramFailed;
        case ConfigResult::VerifyFailed:
            return Text::ConfigVerifyFailed;
        case ConfigResult::WriteProtected:
            return Text::ConfigWriteProtected;
        case ConfigResult::Cancelled:
            // A cancel is described by what it left behind, from a blank FPGA to a flash holding
            // an unverified full design.
            switch (outcome.cancel) {
                case CancelState::FpgaBlank:
                    return Text::ConfigCancelledBlank;
                case CancelState::FpgaFromFlash:
                    return Text::ConfigCancelledReloaded;
                case CancelState::FlashIncomplete:
                    return Text::ConfigCancelledFlashIncomplete;
                case CancelState::FlashUnverified:
                    return Text::ConfigCancelledFlashUnverified;
            }
            // Reached only when outcome.cancel matched none of the four states; it falls through
            // to the nullopt below.
            break;
    }
    // Also reached by any ConfigResult not listed above, so the caller must handle an empty result
    // even for values other than CableFailed.
    return std::nullopt;
}

// The progress step shown while configuring. Start, and any value the switch does not list, give
// ConfigStepStart.
Text TextFor(ConfigStep step) {
    switch (step) {
        case ConfigStep::Load:
            return Text::ConfigStepLoad;
        case ConfigStep::Erase:
            return Text::ConfigStepErase;
        case ConfigStep::Program:
            return Text::ConfigStepProgram;
        case ConfigStep::Verify:
            return Text::ConfigStepVerify;
        case ConfigStep::Start:
            break;
    }
    return Text::ConfigStepStart;
}
