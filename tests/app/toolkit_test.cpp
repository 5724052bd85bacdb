// The application's dispatch of an exception that escapes a handler.
#include "app/toolkit.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <stdexcept>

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

}  // namespace
