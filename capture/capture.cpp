#include "capture/capture.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "acquire/pass.h"
#include "board/detect.h"
#include "capture/frame_output.h"
#include "dsp/tables.h"
#include "jtag/jtag.h"
#include "jtag/xvc_cable.h"
#include "port/port.h"

namespace {

constexpr const char* Program = "lamero-capture";

// The detection's texts as the window shows them, and what they say in English.
struct Translation {
    const char* japanese;
    const char* english;
};
constexpr Translation DetectionTexts[] = {
    {"Spartan3とXCFが見つかりました", "board found: Spartan3 with XCF"},
    {"Spartan3が見つかりました", "board found: Spartan3"},
    {"対応していないデバイスの接続です", "an unsupported device is on the JTAG chain"},
    {"ターゲットボードの配線と電源を確認してください",
     "no device found: check the target board's wiring and power"},
    {"FPGAのコンフィギュレーションを行ってください",
     "the FPGA is blank: configure it with the FFT design"},
    {"FPGAが正しく動作していません", "the FPGA does not answer as the FFT design does"},
};

const char* English(const std::string& japanese) {
    for (const Translation& t : DetectionTexts) {
        if (japanese == t.japanese) return t.english;
    }
    return "the board detection failed";
}

// The window's box and status panel, kept for one line on standard error.
class LineReporter final : public DetectionReporter {
  public:
    void ShowMessageBox(const std::string& text, const std::string& caption) override {
        box = text;
        boxCaption = caption;
    }
    void SetBoardStatus(const std::string& text) override { status = text; }

    std::string box;
    std::string boxCaption;
    std::string status;
};

void Say(std::FILE* err, const std::string& english, const std::string& japanese = {}) {
    std::string line = std::string(Program) + ": " + english;
    if (!japanese.empty()) line += " (" + japanese + ")";
    std::fprintf(err, "%s\n", line.c_str());
}

std::string CableText(const XvcCable& cable, const CaptureOptions& options) {
    return "XVC cable " + options.xvcHost + ":" + std::to_string(options.xvcPort) + ": " +
           cable.FailureText();
}

class ProgressBar {
  public:
    ProgressBar(std::FILE* err, bool on, const CaptureOptions& options)
        : err_(err), on_(on), options_(options) {}

    void Show(std::int64_t frames, double elapsed, bool last = false) {
        if (!on_) return;
        if (!last && elapsed - shown_ < 0.1) return;
        shown_ = elapsed;
        const double done = options_.seconds > 0 ? elapsed / options_.seconds
                                                 : static_cast<double>(frames) /
                                                       static_cast<double>(options_.frames);
        constexpr int Width = 30;
        char bar[Width + 1];
        const int filled = static_cast<int>(std::fmin(done, 1.0) * Width);
        for (int i = 0; i < Width; ++i) bar[i] = i < filled ? '#' : '.';
        bar[Width] = '\0';
        const double rate = elapsed > 0 ? static_cast<double>(frames) / elapsed : 0.0;
        if (options_.seconds > 0) {
            std::fprintf(err_, "\r[%s] %.1f/%.1f s  %lld frames  %.0f frames/s", bar, elapsed,
                         options_.seconds, static_cast<long long>(frames), rate);
        } else {
            std::fprintf(err_, "\r[%s] %lld/%lld frames  %.0f frames/s", bar,
                         static_cast<long long>(frames), static_cast<long long>(options_.frames),
                         rate);
        }
        if (last) std::fputc('\n', err_);
        std::fflush(err_);
    }

  private:
    std::FILE* err_;
    bool on_;
    const CaptureOptions& options_;
    double shown_ = -1;
};

// Opens the port or the cable and identifies the board, as Start does in the window.
// Writes the outcome as one line; false when the board cannot be used.
bool StartBoard(const CaptureOptions& options, const CaptureIo& io, XvcCable* cable) {
    if (cable != nullptr) {
        cable->Open(options.xvcHost, options.xvcPort);
        if (cable->Failure() != XvcFailure::None) {
            Say(io.err, CableText(*cable, options));
            return false;
        }
        UseCable(cable);
    } else {
        OpenParallelPort(options.base);
    }
    TapReset();
    if (cable == nullptr && !IsParallelPortOpen()) {
        Say(io.err, "no printer port could be opened", "パラレルポートがオープンしていません");
        return false;
    }
    LineReporter reporter;
    if (!DetectBoard(reporter)) {
        if (reporter.box.empty() && cable != nullptr) {
            Say(io.err, CableText(*cable, options));
        } else {
            Say(io.err, English(reporter.box), reporter.boxCaption + ": " + reporter.box);
        }
        return false;
    }
    Say(io.err, English(reporter.status), reporter.status);
    return true;
}

}  // namespace

int RunCapture(const CaptureOptions& options, const CaptureIo& io, sim::Clock& clock) {
    // Whatever way the run ends, the port, the cable and the board go back as they were.
    std::unique_ptr<sim::Board> board;
    std::unique_ptr<XvcCable> cable;
    struct Release {
        ~Release() {
            UseCable(nullptr);
            ClosePortDriver();
            AttachSimulatedPort(nullptr, nullptr);
            sim::SetAttachedBoard(nullptr);
        }
    } release;
    if (options.simulate) {
        // The simulated board sits on 0x378, as in the window.
        board = sim::MakeBoard(options.model, clock, 0x378);
        sim::SetAttachedBoard(board.get());
        AttachSimulatedPort(sim::AttachedRead, sim::AttachedWrite);
    }
    SetPortDevice(options.parport.c_str());
    if (!options.xvcHost.empty()) cable = std::make_unique<XvcCable>();
    if (!StartBoard(options, io, cable.get())) return CaptureFailed;

    std::int32_t bitReverse[512];
    MakeBitReverseTable(bitReverse);
    CoefficientImage image;
    MakeTwiddleTable(image.Twiddle);
    bool windowDirty = false;
    // Sets windowDirty: the first pass writes the coefficient image.
    MakeWindowTable(options.windowKind, image.Window, windowDirty);

    FrameOutput output;
    if (!output.Open(options.format, options.output, io.out, SampleRateTable[options.rateItem],
                     options.seconds > 0 ? 0 : options.frames)) {
        Say(io.err, output.Error());
        return CaptureFailed;
    }

    ProgressBar progress(io.err, io.progress, options);
    PassFrames frames;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    bool stopped = false;
    for (std::int32_t frame = 0;; ++frame) {
        if (options.seconds > 0 ? elapsed >= options.seconds : frame >= options.frames) break;
        if (io.stop != nullptr && *io.stop != 0) {
            stopped = true;
            break;
        }
        const PassSettings settings{options.inputSource, options.rateItem, frame};
        const PassOutcome outcome = RunBoardPass(image, windowDirty, bitReverse, settings, frames);
        if (outcome != PassOutcome::Done) {
            output.Abort();
            progress.Show(output.Frames(), elapsed, true);
            if (outcome == PassOutcome::NotDone) {
                Say(io.err, "the FPGA never reported the transform done",
                    "FPGAからFFT完了の応答がありません");
            } else if (outcome == PassOutcome::NoAnswer) {
                // The window's box and panel for a board that went away during a run.
                LineReporter reporter;
                ReportNothingAnswering(reporter);
                Say(io.err, std::string("the board stopped answering: ") + English(reporter.box),
                    reporter.boxCaption + ": " + reporter.box);
            } else {
                Say(io.err, CableText(*cable, options));
            }
            return CaptureFailed;
        }
        if (!output.Append(frames.resultFrame)) {
            output.Abort();
            Say(io.err, output.Error());
            return CaptureFailed;
        }
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        progress.Show(output.Frames(), elapsed);
    }
    progress.Show(output.Frames(), elapsed, true);
    if (!output.Finish()) {
        Say(io.err, output.Error());
        return CaptureFailed;
    }
    if (stopped) {
        Say(io.err, "stopped after " + std::to_string(output.Frames()) + " frames");
        return CaptureStopped;
    }
    return CaptureDone;
}
