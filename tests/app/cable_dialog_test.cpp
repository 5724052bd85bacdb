// SPDX-License-Identifier: MIT
// The Qt cable dialog: it opens on the cable in use, gives the user's choice through the
// real toolkit's modal run, and the settings keep the choice away from the user's own
// (tests/app/main.cpp points QSettings at a temporary folder).
#include "app/cable_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/settings_store.h"
#include "app/toolkit.h"

namespace {

CableDialog TwoDevices() {
    CableDialog dialog;
    dialog.devices = {{"0403:6010  \"Dual RS232-HS\"", "ft2232?serial=A"},
                      {"0403:6014  \"Digilent USB Device\"", "ft232h?serial=B"}};
    dialog.kind = CableKind::Ftdi;
    dialog.device = 1;
    return dialog;
}

// Runs answer on the cable dialog once it is up, looking at every timer dispatch.
void AnswerCableDialog(std::function<void(CableDialogWidget&)> answer, int triesLeft = 1000) {
    QTimer::singleShot(1, [answer, triesLeft] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<CableDialogWidget*>(widget);
            if (dialog == nullptr || !dialog->isVisible()) continue;
            return answer(*dialog);
        }
        if (triesLeft > 0) return AnswerCableDialog(answer, triesLeft - 1);
        ADD_FAILURE() << "no cable dialog came up";
    });
}

TEST(CableDialogTest, OpensOnTheCableInUseAndEnablesOnlyItsField) {
    CableDialogWidget widget(nullptr, TwoDevices());
    EXPECT_TRUE(widget.ftdi->isChecked());
    EXPECT_EQ(widget.devices->currentIndex(), 1);
    EXPECT_TRUE(widget.devices->isEnabled());
    EXPECT_FALSE(widget.address->isEnabled());
    widget.xvc->setChecked(true);
    EXPECT_FALSE(widget.devices->isEnabled());
    EXPECT_TRUE(widget.address->isEnabled());

    CableDialog none;
    none.noDevices = "no FTDI device";
    CableDialogWidget empty(nullptr, none);
    EXPECT_TRUE(empty.printerPort->isChecked());
    EXPECT_FALSE(empty.ftdi->isEnabled());
    EXPECT_EQ(empty.devices->itemText(0), QStringLiteral("no FTDI device"));
}

// The real toolkit's dialog, answered from a timer as a user would: XVC with a typed
// address; then Cancel.
TEST(CableDialogTest, TheToolkitGivesTheChoiceOrCancel) {
    QtToolkit toolkit;
    AnswerCableDialog([](CableDialogWidget& widget) {
        QTest::mouseClick(widget.xvc, Qt::LeftButton);
        widget.address->setText(QStringLiteral("  lab-pc:3000 "));
        widget.accept();
    });
    CableChoice choice;
    ASSERT_TRUE(toolkit.ChooseCable(nullptr, TwoDevices(), choice));
    EXPECT_EQ(choice.kind, CableKind::Xvc);
    EXPECT_EQ(choice.xvc, "lab-pc:3000");
    EXPECT_EQ(choice.device, 1);

    AnswerCableDialog([](CableDialogWidget& widget) { widget.reject(); });
    EXPECT_FALSE(toolkit.ChooseCable(nullptr, TwoDevices(), choice));
}

TEST(CableDialogTest, TheSettingsKeepTheCableOutsideTheUsersOwn) {
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(home.isEmpty());
    EXPECT_TRUE(
        QSettings(QStringLiteral("lamero"), QStringLiteral("lamero")).fileName().startsWith(home));
    QtSettingsStore().Write(CableSettingKey, "digilent_hs2?serial=210249A");
    EXPECT_EQ(QtSettingsStore().Read(CableSettingKey), "digilent_hs2?serial=210249A");
    QtSettingsStore().Write(CableSettingKey, "");
    EXPECT_EQ(QtSettingsStore().Read(CableSettingKey), "");
}

}  // namespace
