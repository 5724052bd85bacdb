// A DetectionReporter that records what the user would see, in order.
#pragma once

#include <string>
#include <vector>

#include "board/detect.h"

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
