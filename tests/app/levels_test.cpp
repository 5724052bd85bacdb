// SPDX-License-Identifier: MIT
// The level unit and the full-scale voltage in the Qt window: kept in a QSettings file
// (a test's own, never the user's), the voltage typed into the toolkit's text box.
#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/settings_store.h"
#include "app_fixture.h"

namespace {

TEST(QtSettingsStoreTest, ValuesOutliveTheStoreInItsFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lamero.conf"));
    {
        QtSettingsStore store(path);
        EXPECT_EQ(store.Read("level_unit"), "");
        store.Write("level_unit", "dbm");
        store.Write("full_scale_volts", "2.5");
    }
    QtSettingsStore again(path);
    EXPECT_EQ(again.Read("level_unit"), "dbm");
    EXPECT_EQ(again.Read("full_scale_volts"), "2.5");
}

TEST_F(AppTest, TheWindowTakesTheUnitFromItsSettingsAndKeepsATypedFullScale) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lamero.conf"));
    QtSettingsStore({path}).Write("level_unit", "dbv");
    QtSettingsStore store(path);
    form = std::make_unique<TForm1>(nullptr, &store);
    PlotFeatures& features = *form->Features;
    EXPECT_TRUE(features.Action(Command::UnitDbv)->isChecked());
    EXPECT_FALSE(features.Action(Command::UnitPlotDb)->isChecked());
    // Hanning's bin holds full scale at -12.04 dB: the top line reads 9.0 dBV at 1 V.
    EXPECT_NEAR(form->Core->Features.Axis().offsetDb, 9.03, 0.01);

    toolkit.textAnswers = {QStringLiteral("2.5")};
    features.Action(Command::FullScale)->trigger();
    EXPECT_EQ(form->Core->Features.FullScaleVolts(), 2.5);
    EXPECT_EQ(QtSettingsStore(path).Read("full_scale_volts"), "2.5");
    features.Action(Command::UnitPlotDb)->trigger();
    EXPECT_EQ(QtSettingsStore(path).Read("level_unit"), "db");
    form.reset();
}

// The toolkit's text box: the prompt, the field starting with the text, OK and Cancel.
TEST(QtToolkitBoxes, TextBoxGivesTheLineTypedAtOkOnly) {
    QtToolkit toolkit;
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        QString shown;
        QTimer::singleShot(1, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QInputDialog*>(widget);
                if (box == nullptr || !box->isVisible()) continue;
                shown = box->labelText() + QLatin1Char('|') + box->textValue();
                box->setTextValue(QStringLiteral("1000:2000"));
                ok ? box->accept() : box->reject();
            }
        });
        QString text = QStringLiteral("5:10");
        EXPECT_EQ(toolkit.GetText(nullptr, QStringLiteral("band"), QStringLiteral("span?"), text),
                  ok);
        EXPECT_EQ(shown, QStringLiteral("span?|5:10"));
        EXPECT_EQ(text, ok ? QStringLiteral("1000:2000") : QStringLiteral("5:10"));
    }
}

}  // namespace
