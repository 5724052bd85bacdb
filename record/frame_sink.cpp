// SPDX-License-Identifier: MIT
#include "record/frame_sink.h"

bool FrameSink::OpenFile(const std::filesystem::path& target) {
    // Reset so a reused sink counts from zero; Finish writes this count into an npy header.
    frames_ = 0;
    return target_.OpenFile(target);
}

void FrameSink::OpenStream(std::FILE* stream, bool closeAtEnd) {
    frames_ = 0;
    target_.OpenStream(stream, closeAtEnd);
}

bool FrameSink::Append(const SinkFrame& frame) {
    if (!WriteFrame(frame)) return false;
    ++frames_;
    return true;
}

bool FrameSink::Finish() {
    // Only a target that can go back gets the header's final form; if that fails, the target is
    // aborted, so a staged file is discarded rather than renamed.
    if (target_.CanGoBack() && !CompleteHeader()) {
        target_.Abort();
        return false;
    }
    return target_.Finish();
}
