// Identification of the JTAG chain behind the printer port, with its messages.
#pragma once

#include <string>

// What the detection needs of the main window: a modal message box (OK only) and
// the text of status panel 0. Texts are UTF-8.
class DetectionReporter {
  public:
    virtual ~DetectionReporter() = default;
    virtual void ShowMessageBox(const std::string& text, const std::string& caption) = 0;
    virtual void SetBoardStatus(const std::string& text) = 0;
};

// True when the board is ready for transfers; false after a failure that has been
// reported (box first, then the status text), or when the cable failed (DeliverCaptures
// false), which is left to the caller to report.
bool DetectBoard(DetectionReporter& window);
// Reports a board that stopped answering during a run with the detection's texts for a
// chain where nothing answers: the box first, then status panel 0.
void ReportNothingAnswering(DetectionReporter& window);
