// SPDX-License-Identifier: MIT
#include "capture/configure_board.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "capture/stop.h"
#include "config/configure.h"
#include "texts/texts.h"

namespace {

void Say(std::FILE* err, const std::string& english, const std::string& japanese) {
    std::fprintf(err, "lamero-capture: %s (%s)\n", english.c_str(), japanese.c_str());
}

// One line per step; on a terminal a bar that fills as the step goes on.
class StepProgress {
  public:
    explicit StepProgress(const CaptureIo& io) : io_(io) {}
    ~StepProgress() { EndLine(); }

    bool Show(ConfigStep step, double fraction) {
        if (!started_ || step != step_) {
            EndLine();
            started_ = true;
            step_ = step;
            shown_ = -1;
            if (!io_.progress)
                std::fprintf(io_.err, "lamero-capture: %s\n", English(TextFor(step)));
        }
        const int percent = static_cast<int>(std::floor(fraction * 100));
        if (io_.progress && percent != shown_) {
            shown_ = percent;
            constexpr int Width = 30;
            char bar[Width + 1];
            for (int i = 0; i < Width; ++i) bar[i] = i < percent * Width / 100 ? '#' : '.';
            bar[Width] = '\0';
            std::fprintf(io_.err, "\r[%s] %3d%%  %s", bar, percent, English(TextFor(step)));
            std::fflush(io_.err);
        }
        return !CaptureStopRequested();
    }

    // The last step shown; Load before any.
    ConfigStep Reached() const { return step_; }

  private:
    void EndLine() {
        if (io_.progress && started_) std::fputc('\n', io_.err);
        started_ = false;
    }
    const CaptureIo& io_;
    bool started_ = false;
    ConfigStep step_ = ConfigStep::Load;
    int shown_ = -1;
};

// What a cable failure leaves in the flash, by the step it came in.
const char* FlashLeft(ConfigStep step) {
    switch (step) {
        case ConfigStep::Load:
            return "the flash was not touched";
        case ConfigStep::Erase:
            return "the flash was being erased and holds no complete design: write it again";
        case ConfigStep::Program:
            return "the flash was erased and holds part of the design: write it again";
        case ConfigStep::Verify:
            return "the flash holds the design, not verified: write it again";
        case ConfigStep::Start:
            break;
    }
    return "the flash is written and verified";
}

}  // namespace

bool CheckBitFileForCapture(const CaptureOptions& options, const CaptureIo& io, BitFile& file) {
    const ConfigTarget target = options.flash ? ConfigTarget::Flash : ConfigTarget::Fpga;
    const BitFileProblem problem = ReadBitFile(options.bitFile, file);
    std::optional<Text> text;
    if (problem != BitFileProblem::None) {
        text = TextFor(problem);
    } else if (BitStartupClock(file) == (options.flash ? StartupClock::Jtag : StartupClock::Cclk)) {
        // A start-up clock that would never start from where the file goes shows in the
        // file: said before the cable is reached.
        text = TextFor(ConfigOutcome{ConfigResult::WrongStartupClock}, target);
    }
    if (!text) return true;
    Say(io.err, Fill(English(*text), options.bitFile, file.part),
        Fill(Japanese(*text), options.bitFile, file.part));
    return false;
}

Configured ConfigureForCapture(const CaptureOptions& options, const CaptureIo& io,
                               const BoardCable& cable, const BitFile& file) {
    const ConfigTarget target = options.flash ? ConfigTarget::Flash : ConfigTarget::Fpga;
    ConfigOutcome outcome;
    ConfigStep reached = ConfigStep::Load;
    {
        StepProgress progress(io);
        outcome = ConfigureBoard(file, target, [&progress](ConfigStep step, double fraction) {
            return progress.Show(step, fraction);
        });
        reached = progress.Reached();
    }
    if (outcome.result == ConfigResult::Cancelled) {
        std::fprintf(io.err, "lamero-capture: %s\n", English(*TextFor(outcome, target)));
        return Configured::Stopped;
    }
    // A stop that cut a network wait short leaves the work wherever it was.
    if (outcome.result == ConfigResult::CableFailed && CableFailureIsStop()) {
        std::fputs(
            "lamero-capture: stopped while configuring the board; what the board holds "
            "is not known: configure it again\n",
            io.err);
        return Configured::Stopped;
    }
    if (outcome.result == ConfigResult::CableFailed) {
        std::string why = cable.Held() != nullptr
                              ? HeldCableFailureText(*cable.Held(), options, true)
                              : "the cable failed";
        if (options.flash) why += "; " + std::string(FlashLeft(reached));
        std::fprintf(io.err, "lamero-capture: the cable failed while configuring the board: %s\n",
                     why.c_str());
        return Configured::Failed;
    }
    const Text text = *TextFor(outcome, target);
    const std::string first = outcome.result == ConfigResult::VerifyFailed
                                  ? std::to_string(outcome.verifyByte)
                                  : options.bitFile;
    Say(io.err, Fill(English(text), first, file.part), Fill(Japanese(text), first, file.part));
    if (outcome.result != ConfigResult::Done) return Configured::Failed;
    // A stop that came after the last point where the work could still stop: the board is
    // configured, and the run ends there as stopped.
    if (CaptureStopRequested()) {
        std::fputs("lamero-capture: stopped once the configuration had finished\n", io.err);
        return Configured::Stopped;
    }
    return Configured::Done;
}
