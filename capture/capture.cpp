// SPDX-License-Identifier: MIT
#include "capture/capture.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "acquire/pass.h"
#include "acquire/stream.h"
#include "capture/configure_board.h"
#include "capture/frame_output.h"
#include "capture/output_path.h"
#include "capture/run_measure.h"
#include "capture/stop.h"
#include "dsp/tables.h"
#include "session/attach.h"
#include "session/board_cable.h"
#include "session/session.h"
#include "texts/texts.h"

namespace {

constexpr const char* Program = "lamero-capture";

void Say(std::FILE* err, const std::string& english, const std::string& japanese = {}) {
    std::string line = std::string(Program) + ": " + english;
    if (!japanese.empty()) line += " (" + japanese + ")";
    std::fprintf(err, "%s\n", line.c_str());
}

std::string CableText(const BoardCable& cable, const CaptureOptions& options) {
    return cable.Held() != nullptr ? HeldCableFailureText(*cable.Held(), options, true)
                                   : "the cable failed";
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

enum class Started { Found, Failed, Stopped };

// The window's box for a failed detection, after the English: "(caption: text)".
std::string BoxText(const DetectionTexts& texts) {
    return std::string(Japanese(texts.caption)) + ": " + Japanese(*texts.box);
}

// Which way the passes move their blocks, after the board line's chain.
const char* PathText() {
    return PassUsesBulkPath() ? "blocks through the USER2 bulk register"
                              : "blocks word by word through USER1";
}

// Opens the port or the cable (and configures the board when a .bit file was given), then
// identifies the board, as Start does in the window. Writes the outcome as one line; a
// trace says the path among its accesses.
Started StartRun(const CaptureOptions& options, const CaptureIo& io, BoardCable& cable,
                 const BitFile* file) {
    StartOutcome started;
    if (file == nullptr) {
        started = cable.Start();
    } else {
        const Opened opened = cable.Open();
        started.outcome = opened == Opened::NoPort ? Outcome::NoPort : Outcome::CableFailed;
        if (opened == Opened::Yes) {
            switch (ConfigureForCapture(options, io, cable, *file)) {
                case Configured::Done:
                    break;
                case Configured::Failed:
                    return Started::Failed;
                case Configured::Stopped:
                    return Started::Stopped;
            }
            // The detection starts from Test-Logic-Reset.
            started = DetectAfterReset();
        }
    }
    const DetectionTexts texts = TextsFor(started);
    switch (started.outcome) {
        case Outcome::Found:
            if (options.trace) {
                // Among the trace's lines, on standard output as they are.
                std::printf("trace path %s\n", PassUsesBulkPath() ? "USER2" : "USER1");
            }
            Say(io.err, std::string(English(*texts.chain)) + "; " + PathText(),
                Japanese(*texts.chain));
            return Started::Found;
        case Outcome::NoPort:
            Say(io.err, English(Text::PortNotOpen), Japanese(Text::PortNotOpen));
            return Started::Failed;
        case Outcome::CableFailed:
            if (CableFailureIsStop()) {
                Say(io.err, "stopped before the board was found");
                return Started::Stopped;
            }
            Say(io.err, CableText(cable, options));
            return Started::Failed;
        case Outcome::NotSupported:
        case Outcome::NothingAnswering:
        case Outcome::Blank:
        case Outcome::OtherDesign:
            break;
    }
    Say(io.err, English(*texts.box), BoxText(texts));
    return Started::Failed;
}

// A run that ends early keeps its frames: the output is completed, and a line says what
// it holds. A file that got no frame is not left behind.
void KeepFrames(FrameOutput& output, const CaptureIo& io) {
    if (output.Frames() == 0) {
        output.Abort();
        return;
    }
    if (!output.Finish()) {
        Say(io.err, output.Error());
        return;
    }
    std::string line = output.Where() + " holds the " + std::to_string(output.Frames()) +
                       (output.Frames() == 1 ? " frame" : " frames") + " taken";
    if (output.ShortOf() > 0)
        line += ", short of the " + std::to_string(output.ShortOf()) + " its npy header announces";
    Say(io.err, line);
}

// Two outputs on one file leave only the one renamed last, and an output over the .bit
// file replaces it: names that reach one file, by identity, not by spelling. Empty when
// there is no such pair.
std::string OutputClash(const CaptureOptions& options, const CaptureIo& io) {
    const bool frames = options.takeFrames && !options.output.empty();
    const bool figures = options.measure && !options.measureOut.empty();
    if (frames && figures && SameOutput(options.output, options.measureOut))
        return "-o and --measure-out name the same file, " + options.measureOut +
               ": give the figures a file of their own";
    if (options.takeFrames && options.output.empty() && figures &&
        SameOutput(io.out, options.measureOut))
        return "standard output goes to " + options.measureOut +
               ", which --measure-out names too: give the figures a file of their own";
    if (!options.bitFile.empty()) {
        for (const std::string* out :
             {frames ? &options.output : nullptr, figures ? &options.measureOut : nullptr}) {
            if (out != nullptr && SameOutput(options.bitFile, *out))
                return *out + " is the .bit file to configure with: write to another file";
        }
    }
    return {};
}

// The end of a stream: the frames the board dropped, and the share of the samples of the
// frames spanned that were transformed.
std::string StreamSummary(std::int64_t dropped, std::int64_t taken, std::int64_t spanned) {
    const double share =
        spanned > 0 ? 100.0 * static_cast<double>(taken) / static_cast<double>(spanned) : 100.0;
    char text[32];
    if (dropped == 0) {
        std::snprintf(text, sizeof text, "100%%");
    } else {
        std::snprintf(text, sizeof text, "%.1f%%", std::floor(share * 10) / 10);
    }
    return std::to_string(dropped) + (dropped == 1 ? " frame" : " frames") +
           " dropped; real time " + text;
}

}  // namespace

int RunCapture(const CaptureOptions& options, const CaptureIo& io, SimulatedClock& clock) {
    // The names, the .bit file and the outputs first: two names for one file, a file that
    // will not do, a folder that is missing or not writable, or npy to a pipe without a
    // count, shows before the board is touched.
    if (const std::string clash = OutputClash(options, io); !clash.empty()) {
        Say(io.err, clash);
        return CaptureUsage;
    }
    BitFile file;
    const bool configure = !options.bitFile.empty();
    if (configure && !CheckBitFileForCapture(options, io, file)) return CaptureFailed;
    // A named pipe's open waits for its reader; Ctrl-C ends the wait.
    const auto stoppedWaiting = [&io](const std::string& path) {
        Say(io.err, "stopped while waiting for a reader of " + path);
        return CaptureStoppedStatus();
    };
    FrameOutput output;
    if (options.takeFrames &&
        !output.Open(options.format, options.output, io.out, io.err,
                     SampleRateTable[options.rateItem], options.seconds > 0 ? 0 : options.frames)) {
        if (output.Stopped()) return stoppedWaiting(options.output);
        Say(io.err, output.Error());
        return output.NeedsFrameCount() ? CaptureUsage : CaptureFailed;
    }
    std::int32_t bitReverse[512];
    CoefficientImage image;
    bool windowDirty = false;
    MakeRunTables(options.windowKind, bitReverse, image, windowDirty);
    // Whatever way the run ends, a figures file that is not finished leaves nothing.
    RunMeasure measure;
    if (options.measure && !measure.Open(options, image.Window, io.err)) {
        output.Abort();
        if (measure.Stopped()) return stoppedWaiting(options.measureOut);
        Say(io.err, measure.Error());
        return CaptureFailed;
    }
    // The figures file completed and the summary written, once the frames are kept; false
    // when the figures could not be written.
    const auto endMeasure = [&] {
        if (!options.measure || output.Frames() == 0) return true;
        const bool written = measure.Finish();
        if (!written) Say(io.err, measure.Error());
        std::fprintf(io.err, "%s: %s", Program, measure.Summary().c_str());
        return written;
    };

    // Whatever way the run ends, the port, the cable and the board go back as they were:
    // the port closed and the cable out of use before the board goes away.
    const BoardAttachment attachment(options, clock);
    BoardCable cable(options, options.trace);
    switch (StartRun(options, io, cable, configure ? &file : nullptr)) {
        case Started::Found:
            if (!options.takeFrames) return CaptureDone;
            break;
        case Started::Failed:
            output.Abort();
            return CaptureFailed;
        case Started::Stopped:
            output.Abort();
            return CaptureStoppedStatus();
    }
    if (!output.Start()) {
        output.Abort();
        Say(io.err, output.Error());
        return CaptureFailed;
    }

    ProgressBar progress(io.err, io.progress, options);
    PassFrames frames;
    // A/D frames from a board that streams come without a break, numbered by the board:
    // --frames N takes the frames numbered 0 to N - 1, and any the board dropped are missing.
    const bool streaming = PassCanStream(options.inputSource);
    FrameStream stream;
    std::int64_t spanned = 0;  // the stream's frames up to the last one taken
    const auto failed = [&](PassOutcome outcome, double elapsed) {
        progress.Show(output.Frames(), elapsed, true);
        if (outcome == PassOutcome::NotDone) {
            Say(io.err, English(Text::NotDone), Japanese(Text::NotDone));
        } else if (outcome == PassOutcome::NoAnswer) {
            // The window's box for a board that went away during a run.
            const DetectionTexts texts = TextsFor({Outcome::NothingAnswering});
            Say(io.err, std::string("the board stopped answering: ") + English(*texts.box),
                BoxText(texts));
        } else {
            Say(io.err, CableText(cable, options));
        }
        KeepFrames(output, io);
        endMeasure();
        return CaptureFailed;
    };
    // One frame to the output and the figures; false once the run has failed.
    const auto take = [&](const std::int16_t(&words)[512], std::int64_t number) {
        if (!output.Append(words, number)) {
            output.Abort();
            Say(io.err, output.Error());
            return false;
        }
        if (options.measure && !measure.Add(words)) {
            output.Abort();
            Say(io.err, measure.Error());
            return false;
        }
        return true;
    };
    if (streaming) {
        if (!output.OpenSequenceFile()) {
            output.Abort();
            Say(io.err, output.Error());
            return CaptureFailed;
        }
        const PassOutcome started =
            stream.Start(image, windowDirty, options.rateItem, options.windowKind);
        if (started != PassOutcome::Done) return failed(started, 0);
    }
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    bool stopped = false;
    for (std::int32_t frame = 0;; ++frame) {
        if (options.seconds > 0 ? elapsed >= options.seconds
                                : (streaming ? spanned : frame) >= options.frames)
            break;
        if (CaptureStopRequested()) {
            stopped = true;
            break;
        }
        const PassSettings settings{options.inputSource, options.rateItem, frame};
        const PassOutcome outcome =
            streaming ? stream.Next()
                      : RunBoardPass(image, windowDirty, bitReverse, settings, frames);
        if (outcome == PassOutcome::CableFailed && CableFailureIsStop()) {
            stopped = true;
            break;
        }
        if (outcome != PassOutcome::Done) return failed(outcome, elapsed);
        if (streaming) {
            for (int i = 0; i < stream.Frames(); ++i) {
                const std::int64_t seq = stream.Seq(i);
                if (options.seconds <= 0 && seq >= options.frames) {
                    spanned = options.frames;
                    break;
                }
                if (!take(stream.Frame(i), seq)) return CaptureFailed;
                spanned = seq + 1;
            }
        } else if (!take(frames.resultFrame, output.Frames())) {
            return CaptureFailed;
        }
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        progress.Show(output.Frames(), elapsed);
    }
    progress.Show(output.Frames(), elapsed, true);
    if (streaming) stream.Stop();
    const std::int64_t announced = output.ShortOf();
    if (!output.Finish()) {
        Say(io.err, output.Error());
        return CaptureFailed;
    }
    const std::int64_t dropped = spanned - output.Frames();
    if (streaming) Say(io.err, StreamSummary(dropped, output.Frames(), spanned));
    const bool figures = endMeasure();
    if (stopped) {
        std::string line = "stopped after " + std::to_string(output.Frames()) + " frames";
        if (announced > 0)
            line +=
                "; the npy header on " + output.Where() + " announces " + std::to_string(announced);
        Say(io.err, line);
        return figures ? CaptureStoppedStatus() : CaptureFailed;
    }
    if (options.gapless && dropped > 0) return CaptureFailed;
    return figures ? CaptureDone : CaptureFailed;
}
