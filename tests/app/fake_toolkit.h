// SPDX-License-Identifier: MIT
// A toolkit that answers every box at once and records what it showed, with the
// status panels as they stood at that moment. Tests script what happens at each
// message-processing point through onProcessMessages.
#pragma once

#include <QApplication>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "app/toolkit.h"

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (const QString& s : list) PrintTo(s, os), *os << ' ';
    *os << '}';
}

struct ShownBox {
    enum Kind { Message, Box, Exception, YesNo } kind;
    QString text;
    QString caption;
    QStringList panels;  // status panels 0..3 while the box was up
};

class FakeToolkit : public Toolkit {
  public:
    void ShowMessage(QWidget*, const QString& text) override {
        Record(ShownBox::Message, text, ApplicationTitle());
    }
    void MessageBox(QWidget*, const QString& text, const QString& caption) override {
        Record(ShownBox::Box, text, caption);
    }
    void ShowException(const QString& message) override {
        Record(ShownBox::Exception, ExceptionText(message), ApplicationTitle());
    }
    void ProcessMessages() override {
        ++processCount;
        QApplication::processEvents();
        if (onProcessMessages) onProcessMessages();
    }
    void Sleep(int milliseconds) override { sleeps.push_back(milliseconds); }
    bool QueryPerformanceFrequency(std::int64_t& frequency) override {
        frequency = frequencyFails ? 0 : 1'000'000'000;
        return !frequencyFails;
    }
    bool QueryPerformanceCounter(std::int64_t& count) override {
        count = counterNow;
        counterNow += counterStep;
        return true;
    }
    QString GetSaveFileName(QWidget*, const QString& caption, const QString& filter) override {
        fileDialogs.push_back(caption + QLatin1Char('|') + filter);
        return saveFileName;
    }

    bool ChooseCable(QWidget*, const CableDialog&, CableChoice& choice) override {
        if (!cableChoice) return false;
        choice = *cableChoice;
        return true;
    }
    QString GetOpenFileName(QWidget*, const QString& caption, const QString& filter) override {
        fileDialogs.push_back(caption + QLatin1Char('|') + filter);
        return openFileName;
    }
    bool GetText(QWidget*, const QString& caption, const QString& prompt, QString& text) override {
        fileDialogs.push_back(caption + QLatin1Char('|') + prompt + QLatin1Char('|') + text);
        if (textAnswers.empty()) return false;
        text = textAnswers.front();
        textAnswers.erase(textAnswers.begin());
        return true;
    }
    bool AskYesNo(QWidget*, const QString& text, const QString& caption) override {
        Record(ShownBox::YesNo, text, caption);
        if (yesNoAnswers.empty()) return yesNoAnswer;
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.erase(yesNoAnswers.begin());
        return answer;
    }
    void BeginProgress(QWidget*, const QString& caption, const QString& text,
                       int maximum) override {
        progressDialogs.push_back(caption + QLatin1Char('|') + text + QLatin1Char('|') +
                                  QString::number(maximum));
        progressOpen = true;
    }
    // Dispatches as the dialog does; Cancel is pressed at the first value of cancelAt or
    // above.
    bool Progress(int value) override {
        ++progressCalls;
        QApplication::processEvents();
        return value < cancelProgressAt;
    }
    void EndProgress() override { progressOpen = false; }

    // Whose status panels are recorded with each box.
    std::function<QStringList()> panels;
    // Runs after the box has been recorded, before it is answered.
    std::function<void()> onBox;
    std::function<void()> onProcessMessages;
    std::vector<ShownBox> boxes;
    std::vector<int> sleeps;
    int processCount = 0;
    bool frequencyFails = false;
    std::int64_t counterNow = 0;
    // Counts between two readings: a pass reads twice, so a pass takes one step.
    std::int64_t counterStep = 1000;
    // The answer of every save dialog (empty: cancelled), and each dialog's caption and
    // filter as "caption|filter".
    QString saveFileName;
    QString openFileName;
    // The lines typed into the next GetText boxes in turn; Cancel once they are used up.
    std::vector<QString> textAnswers;
    std::optional<CableChoice> cableChoice;  // the cable dialog's answer; none: Cancel
    QStringList fileDialogs;
    bool yesNoAnswer = false;
    // The answers of the next yes/no boxes in turn; yesNoAnswer once they are used up.
    std::vector<bool> yesNoAnswers;
    // Each progress dialog as "caption|text|maximum"; whether one is up.
    QStringList progressDialogs;
    bool progressOpen = false;
    int progressCalls = 0;
    int cancelProgressAt = 1 << 30;

  private:
    void Record(ShownBox::Kind kind, const QString& text, const QString& caption) {
        boxes.push_back({kind, text, caption, panels ? panels() : QStringList()});
        if (onBox) onBox();
    }
};
