// SPDX-License-Identifier: MIT
// A window for the core without any toolkit: it keeps what the core shows, logs the
// calls that matter for order ("selection 1 3", "enabled 0 0", "panel 2 ...", "box ...",
// "close", ...), answers every box and dialog at once with a scripted answer, and runs
// a callback at each message-processing point and in each box.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/window.h"

class FakeWindow : public Window {
  public:
    void ShowSelection(Group group, int index) override {
        selection[static_cast<int>(group)] = index;
        Log("selection " + std::to_string(static_cast<int>(group)) + " " + std::to_string(index));
        if (onSelection) onSelection(group, index);
    }
    void ShowGroupEnabled(Group group, bool enabled) override {
        groupEnabled[static_cast<int>(group)] = enabled;
        Log("enabled " + std::to_string(static_cast<int>(group)) + " " + (enabled ? "1" : "0"));
    }
    void ShowButtonEnabled(Button button, bool enabled) override {
        buttonEnabled[static_cast<int>(button)] = enabled;
    }
    void ShowPanel(int panel, const std::string& text) override { panels[panel] = text; }
    void ShowReadout(const std::string& text) override { readout = text; }
    void RepaintImage(const Rect& area) override { repaints.push_back(area); }
    void Close() override { Log("close"); }
    void ShowMessage(const std::string& text) override { Box("message " + text); }
    void MessageBox(const std::string& text, const std::string& caption) override {
        Box("box " + caption + ": " + text);
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        Box("yesno " + caption + ": " + text);
        if (answers.empty()) return yes;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ProcessMessages() override {
        ++processCount;
        // A copy: the callback may install another one while it runs.
        if (const auto callback = onProcessMessages) callback();
    }
    void Sleep(int milliseconds) override { Log("sleep " + std::to_string(milliseconds)); }
    bool QueryPerformanceFrequency(std::int64_t& frequency) override {
        frequency = 1'000'000'000;
        return true;
    }
    bool QueryPerformanceCounter(std::int64_t& count) override {
        count = counterNow;
        counterNow += 1000;
        return true;
    }
    std::string SaveFileName(const std::string& caption, const std::string& filter) override {
        Log("save " + caption + "|" + filter);
        return saveFileName;
    }
    std::string OpenFileName(const std::string& caption, const std::string& filter) override {
        Log("open " + caption + "|" + filter);
        return openFileName;
    }
    bool AskText(const std::string& caption, const std::string& prompt,
                 std::string& text) override {
        Log("ask " + caption + "|" + prompt + "|" + text);
        if (textAnswers.empty()) return false;
        text = textAnswers.front();
        textAnswers.pop_front();
        return true;
    }
    bool ChooseCable(const CableDialog& dialog, CableChoice& choice) override {
        Log("cable dialog");
        cableDialog = dialog;
        if (!cableChoice) return false;
        choice = *cableChoice;
        return true;
    }
    void BeginProgress(const std::string& caption, const std::string& text, int maximum) override {
        Log("progress " + caption + " " + std::to_string(maximum) + " " + text);
    }
    bool Progress(int value) override {
        ++progressCalls;
        if (onProgress) onProgress(value);
        return value < cancelProgressAt;
    }
    void EndProgress() override { Log("progress end"); }
    void CopyImage(const Canvas& image) override { copied = image.Pixel(300, 300); }
    void ShowChecked(Command command, bool checked) override {
        this->checked[static_cast<int>(command)] = checked;
    }
    Size LevelLabelSize(const std::string&) override { return labelSize; }
    void ShowLevelLabel(const std::string& text, int left, int top) override {
        levelLabel = text;
        levelAt = {left, top};
    }
    void HideLevelLabel() override { levelLabel.clear(); }
    void ShowWaterfall() override {
        waterfallShown = true;
        Log("waterfall shown");
    }
    bool WaterfallOnScreen() override { return waterfallShown; }
    void RepaintWaterfall(bool rowsOnly) override {
        Log(rowsOnly ? "waterfall rows" : "waterfall all");
    }

    // The log entries that start with prefix.
    std::vector<std::string> Logged(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : log) {
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        }
        return found;
    }

    int selection[GroupCount] = {-2, -2, -2, -2};  // -2: never shown
    bool groupEnabled[GroupCount] = {true, true, true, true};
    bool buttonEnabled[2] = {true, true};
    std::string panels[4];
    std::string readout;
    std::vector<Rect> repaints;
    bool checked[CommandCount] = {};
    std::string levelLabel;
    Point levelAt;
    Size labelSize{80, 40};
    bool waterfallShown = false;
    std::uint32_t copied = 0;
    std::vector<std::string> log;
    int processCount = 0;
    std::int64_t counterNow = 0;
    bool yes = false;
    // The answers of the next yes/no boxes in turn; yes once they are used up.
    std::deque<bool> answers;
    int progressCalls = 0;
    std::function<void(int)> onProgress;
    std::string saveFileName, openFileName;
    // The lines typed into the next AskText boxes in turn; Cancel once they are used up.
    std::deque<std::string> textAnswers;
    // The cable dialog's answer (none: Cancel), and the dialog it was last opened with.
    std::optional<CableChoice> cableChoice;
    CableDialog cableDialog;
    int cancelProgressAt = 1 << 30;
    std::function<void()> onProcessMessages;
    std::function<void()> onBox;
    std::function<void(Group, int)> onSelection;

  private:
    void Log(const std::string& line) { log.push_back(line); }
    void Box(const std::string& line) {
        Log(line);
        if (const auto callback = onBox) callback();
    }
};

// The user's settings in memory: the cable dialog's choice, and how often it was saved.
struct MemoryCableSetting : SettingsStore {
    std::string Read(const std::string& key) override {
        return key == CableSettingKey ? kept : std::string();
    }
    void Write(const std::string& key, const std::string& value) override {
        if (key != CableSettingKey) return;
        kept = value;
        ++saves;
    }
    std::string kept;
    int saves = 0;
};
