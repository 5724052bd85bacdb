// SPDX-License-Identifier: MIT
// A DetectionReporter that records what the user would see, in order, and the detection
// shown through it as the window shows it.
#pragma once

#include <string>
#include <vector>

#include "session/session.h"
#include "texts/texts.h"

class RecordingReporter : public DetectionReporter {
  public:
    void ShowMessageBox(const std::string& text, const std::string& caption) override {
        events.push_back("box " + text + " | " + caption);
        statusWhileBoxUp.push_back(status);
    }
    void SetBoardStatus(const std::string& text) override {
        status = text;
        events.push_back("status " + text);
    }
    std::vector<std::string> events;
    std::string status;
    std::vector<std::string> statusWhileBoxUp;
};

// The detection on the cable in use, shown through window; true when the board is ready.
inline bool DetectAndReport(DetectionReporter& window) {
    return ReportDetection(DetectOpenBoard(), window);
}
