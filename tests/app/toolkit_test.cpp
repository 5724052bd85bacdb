// SPDX-License-Identifier: MIT
// The application's dispatch of an exception that escapes a handler, and the real
// toolkit's boxes and counter.
#include "app/toolkit.h"

#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "app/application.h"
#include "app_fixture.h"
#include "fake_toolkit.h"

namespace {

TEST(ExceptionText, AddsAFullStopWhenThereIsNone) {
    EXPECT_EQ(ExceptionText("Access violation"), "Access violation.");
    EXPECT_EQ(ExceptionText("Done."), "Done.");
    EXPECT_EQ(ExceptionText("失敗しました。"), "失敗しました。");
    EXPECT_EQ(ExceptionText(""), "");
}

TEST(Dispatch, ExceptionFromAHandlerIsShownAndDispatchGoesOn) {
    FakeToolkit toolkit;
    SetToolkit(&toolkit);
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        if (clicks == 1) throw std::runtime_error("bad frame");
        if (clicks == 2) throw std::out_of_range("index.");
    });
    button.show();
    for (int i = 0; i < 3; ++i) QTest::mouseClick(&button, Qt::LeftButton);
    SetToolkit(nullptr);

    EXPECT_EQ(clicks, 3);
    ASSERT_EQ(toolkit.boxes.size(), 2u);
    EXPECT_EQ(toolkit.boxes[0].kind, ShownBox::Exception);
    EXPECT_EQ(toolkit.boxes[0].text, "bad frame.");
    EXPECT_EQ(toolkit.boxes[0].caption, QStringLiteral("ラメロ制御プログラム"));
    EXPECT_EQ(toolkit.boxes[1].text, "index.");
}

// Start-up: an exception that escapes it is shown, and the program ends with code 1.
TEST(Dispatch, ExceptionAtStartUpIsShownAndGivesExitCode1) {
    FakeToolkit toolkit;
    SetToolkit(&toolkit);
    const int thrown = RunShowingExceptions([] { throw std::runtime_error("no board"); });
    const int unknown = RunShowingExceptions([] { throw 42; });
    const int ran = RunShowingExceptions([] {});
    SetToolkit(nullptr);

    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(unknown, 1);
    EXPECT_EQ(ran, 0);
    ASSERT_EQ(toolkit.boxes.size(), 2u);
    EXPECT_EQ(toolkit.boxes[0].kind, ShownBox::Exception);
    EXPECT_EQ(toolkit.boxes[0].text, "no board.");
    EXPECT_EQ(toolkit.boxes[1].text, "");
}

}  // namespace

// The program's own toolkit, with its real boxes: each test answers the box from inside
// its event loop.
namespace {

// Runs check on the next message box to come up, then presses its OK button. Looks
// for it at every timer dispatch until it is there (a run processes messages before its
// box comes up).
void AnswerNextBox(std::function<void(QMessageBox&)> check, int triesLeft = 1000) {
    QTimer::singleShot(1, [check, triesLeft] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible()) continue;
            check(*box);
            box->button(QMessageBox::Ok)->click();
            return;
        }
        if (triesLeft > 0) return AnswerNextBox(check, triesLeft - 1);
        ADD_FAILURE() << "no box came up";
    });
}

TEST(QtToolkitBoxes, CaptionsAndTheErrorBoxsFullStop) {
    QtToolkit toolkit;
    QString title, text;
    AnswerNextBox([&](QMessageBox& box) { title = box.windowTitle(), text = box.text(); });
    toolkit.ShowException(QStringLiteral("bad frame"));
    EXPECT_EQ(title, QStringLiteral("ラメロ制御プログラム"));
    EXPECT_EQ(text, QStringLiteral("bad frame."));

    AnswerNextBox([&](QMessageBox& box) { title = box.windowTitle(), text = box.text(); });
    toolkit.ShowMessage(nullptr, QStringLiteral("パラレルポートがオープンしていません"));
    EXPECT_EQ(title, QStringLiteral("ラメロ制御プログラム"));
    EXPECT_EQ(text, QStringLiteral("パラレルポートがオープンしていません"));

    AnswerNextBox([&](QMessageBox& box) { title = box.windowTitle(), text = box.text(); });
    toolkit.MessageBox(nullptr, QStringLiteral("FPGAが正しく動作していません"),
                       QStringLiteral("エラー"));
    EXPECT_EQ(title, QStringLiteral("エラー"));
    EXPECT_EQ(text, QStringLiteral("FPGAが正しく動作していません"));
}

// The real progress dialog: shown at once over its owner with the step's text, Cancel
// reported by Progress, gone at EndProgress or with its owner.
TEST(QtToolkitProgress, ShowsTheStepAndReportsCancel) {
    QtToolkit toolkit;
    QWidget owner;
    owner.show();
    const auto dialog = [&owner] { return owner.findChild<QProgressDialog*>(); };
    toolkit.BeginProgress(&owner, QStringLiteral("コンフィギュレーション"),
                          QStringLiteral("XCFを消去しています"), 1000);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_EQ(dialog()->windowTitle(), QStringLiteral("コンフィギュレーション"));
    EXPECT_EQ(dialog()->labelText(), QStringLiteral("XCFを消去しています"));
    const QList<QPushButton*> buttons = dialog()->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("キャンセル"));
    EXPECT_TRUE(toolkit.Progress(250));
    EXPECT_EQ(dialog()->value(), 250);
    dialog()->cancel();
    EXPECT_FALSE(toolkit.Progress(300));
    toolkit.EndProgress();
    EXPECT_EQ(dialog(), nullptr);

    // An owner that goes first takes its dialog with it; the toolkit is left with none.
    {
        QWidget shortLived;
        toolkit.BeginProgress(&shortLived, QString(), QString(), 10);
    }
    EXPECT_TRUE(toolkit.Progress(5));
    toolkit.EndProgress();
}

QMessageBox* BoxSaying(const QString& text) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible() && box->text() == text) return box;
    }
    return nullptr;
}

// The yes/no box is labelled in the window's language, and each button gives its answer.
TEST(QtToolkitBoxes, YesNoBoxInJapanese) {
    QtToolkit toolkit;
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        QStringList labels;
        QTimer::singleShot(1, [&] {
            QMessageBox* box = BoxSaying("configure?");
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons()) labels << button->text();
            QTest::mouseClick(box->button(yes ? QMessageBox::Yes : QMessageBox::No),
                              Qt::LeftButton);
            if (box->isVisible()) box->done(0);
        });
        EXPECT_EQ(toolkit.AskYesNo(nullptr, "configure?", "c"), yes);
        labels.sort();
        EXPECT_EQ(labels, QStringList({QStringLiteral("いいえ"), QStringLiteral("はい")}));
    }
}

// A box that comes up over another takes the user's input; the one below waits.
TEST(QtToolkitBoxes, BoxOverABoxTakesTheClicks) {
    QtToolkit toolkit;
    bool innerAnswered = false, outerWaited = false;
    QTimer::singleShot(1, [&] {
        QMessageBox* outer = BoxSaying("outer");
        ASSERT_NE(outer, nullptr);
        QTimer::singleShot(1, [&] {
            QMessageBox* inner = BoxSaying("inner");
            ASSERT_NE(inner, nullptr);
            QTest::mouseClick(outer->button(QMessageBox::Ok), Qt::LeftButton);
            outerWaited = outer->isVisible();
            QTest::mouseClick(inner->button(QMessageBox::Ok), Qt::LeftButton);
            // A click the guards swallowed would leave the test hanging here.
            if (inner->isVisible())
                inner->done(0);
            else
                innerAnswered = true;
        });
        toolkit.MessageBox(nullptr, "inner", "c");
        QTest::mouseClick(outer->button(QMessageBox::Ok), Qt::LeftButton);
        if (outer->isVisible()) outer->done(0);
    });
    toolkit.MessageBox(nullptr, "outer", "c");
    EXPECT_TRUE(innerAnswered);
    EXPECT_TRUE(outerWaited);
}

TEST(QtToolkitCounter, NanosecondsThatOnlyGoForward) {
    QtToolkit toolkit;
    std::int64_t frequency = 0, first = 0, second = 0;
    EXPECT_TRUE(toolkit.QueryPerformanceFrequency(frequency));
    EXPECT_EQ(frequency, 1'000'000'000);
    EXPECT_TRUE(toolkit.QueryPerformanceCounter(first));
    toolkit.Sleep(2);
    EXPECT_TRUE(toolkit.QueryPerformanceCounter(second));
    EXPECT_GE(second - first, 2'000'000);
}

// Qt itself drops a window system's close request for a window behind a modal box.
class QtToolkitWindowTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        SetToolkit(nullptr);
        form->show();
    }
};

TEST_F(QtToolkitWindowTest, CloseDuringABoxIsCarriedOutOnceTheBoxIsDismissed) {
    AttachBoard("empty");
    bool shownDuringBox = false;
    QString caption;
    AnswerNextBox([&](QMessageBox& box) {
        caption = box.windowTitle();
        // The window behind the box takes no input...
        ClickItem(form->RadioGroup1, 0);
        QTest::keyClick(form->RadioGroup1, Qt::Key_Up);
        // ...and keeps the window system's close request for later.
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
            form->windowHandle());
        shownDuringBox = form->isVisible();
    });
    QTest::mouseClick(form->Button1, Qt::LeftButton);

    EXPECT_EQ(caption, QStringLiteral("デバイスが見つかりません"));
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 3);
    EXPECT_TRUE(shownDuringBox);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Core->Running);
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
}

// The window system's close request, queued while the wait for a transform holds the
// thread: the first look at the board's clock in the wait sends it. The box that ends the
// run comes up before it has been taken up; a user who reads the box leaves it up while
// the box's event loop takes the request, which Qt would drop for a window behind a
// modal box.
QWindow* CloseDuringWait = nullptr;
std::int64_t ClockThatAsksToClose() {
    if (CloseDuringWait != nullptr) {
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            CloseDuringWait);
        CloseDuringWait = nullptr;
    }
    return ReadBoardClock();
}

TEST_F(QtToolkitWindowTest, CloseDuringTheWaitIsCarriedOutAfterItsBox) {
    AttachBoard("hang", 100'000);
    SetBoardClock(ClockThatAsksToClose);
    CloseDuringWait = form->windowHandle();
    QString text;
    bool shownDuringBox = false;
    AnswerNextBox([&](QMessageBox& box) {
        // The box's timer can fire before the queued request is taken up: take it up
        // now, with the box still up, as the box's loop would while the user reads.
        QCoreApplication::processEvents();
        EXPECT_EQ(QWindowSystemInterface::windowSystemEventsQueued(), 0);
        text = box.text();
        shownDuringBox = form->isVisible();
    });
    QTest::mouseClick(form->Button1, Qt::LeftButton);

    EXPECT_EQ(CloseDuringWait, nullptr) << "the wait never looked at the clock";
    EXPECT_EQ(text, QStringLiteral("FPGAからFFT完了の応答がありません"));
    EXPECT_TRUE(shownDuringBox);
    EXPECT_FALSE(form->isVisible());
}

// The save dialog: as Qt's own save dialog it returns the path chosen, after its own box
// (which takes the clicks) has confirmed the overwrite; a close asked for while it is up
// is carried out once it is dismissed, as with the boxes.
TEST_F(QtToolkitWindowTest, CloseDuringTheSaveDialogIsCarriedOutOnceItIsDismissed) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "lamero-toolkit-save-dialog";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const QString path = QString::fromStdString((dir / "spectrum.csv").string());
    std::ofstream(dir / "spectrum.csv") << "older\n";
    QString caption;
    bool saveMode = false, shownDuringDialog = false, confirmed = false;
    std::function<void(int)> answer = [&](int triesLeft) {
        QTimer::singleShot(1, [&, triesLeft] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                if (dialog == nullptr || !dialog->isVisible()) continue;
                caption = dialog->windowTitle();
                saveMode = dialog->acceptMode() == QFileDialog::AcceptSave;
                QWindowSystemInterface::handleCloseEvent<
                    QWindowSystemInterface::SynchronousDelivery>(form->windowHandle());
                shownDuringDialog = form->isVisible();
                dialog->selectFile(path);
                QTimer::singleShot(1, [&, dialog] {
                    auto* box = dialog->findChild<QMessageBox*>();
                    if (box == nullptr || !box->isVisible()) return ADD_FAILURE() << "no box";
                    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
                    confirmed = !box->isVisible();
                    if (!confirmed) box->done(QMessageBox::Yes);
                });
                static_cast<QDialog*>(dialog)->accept();  // as the Save button does
                return;
            }
            if (triesLeft > 0) return answer(triesLeft - 1);
            ADD_FAILURE() << "no file dialog came up";
        });
    };
    answer(1000);
    QtToolkit toolkit;
    const QString chosen = toolkit.GetSaveFileName(form.get(), QStringLiteral("CSVで保存"),
                                                   QStringLiteral("CSV (*.csv)"));

    EXPECT_EQ(chosen, path);
    EXPECT_EQ(caption, QStringLiteral("CSVで保存"));
    EXPECT_TRUE(saveMode);
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(shownDuringDialog);
    EXPECT_FALSE(form->isVisible());
    std::filesystem::remove_all(dir);
}

TEST_F(QtToolkitWindowTest, WindowWithoutAClosePendingStaysAfterTheBox) {
    AttachBoard("empty");
    AnswerNextBox([](QMessageBox&) {});
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    // And its input works again.
    ClickItem(form->RadioGroup1, 0);
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 0);
}

}  // namespace
