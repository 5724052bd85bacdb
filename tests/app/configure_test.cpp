// SPDX-License-Identifier: MIT
// The Qt window configures a blank simulated board: the detection's box, the offer, the
// open dialog, the flash question and the progress dialog through the toolkit, then
// Start runs frames of the design it loaded.
#include "config/configure.h"

#include <QTest>
#include <filesystem>
#include <fstream>

#include "app_fixture.h"
#include "testbit/bit_file.h"
#include "tests/simboard/running_server.h"

namespace {

QString T(Text text) {
    return QString::fromUtf8(Japanese(text));
}

class ConfigureWindowTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        path =
            std::filesystem::temp_directory_path() /
            ("lamero-app-configure-" + std::to_string(QCoreApplication::applicationPid()) + ".bit");
        const std::vector<std::uint8_t> bytes = testbit::MakeBitFile({});
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void TearDown() override {
        SetConfigClock(nullptr);
        AppTest::TearDown();
        std::filesystem::remove(path);
    }
    std::filesystem::path path;
};

TEST_F(ConfigureWindowTest, BlankBoardOfferedConfiguredThenStartRunsFrames) {
    AttachBoard("blank");
    SetConfigClock(&ReadBoardClock);
    toolkit.openFileName = QString::fromStdString(path.string());
    toolkit.yesNoAnswers = {true, false};  // configure now; not the flash
    form->Button1->click();

    ASSERT_EQ(toolkit.boxes.size(), 4u);
    EXPECT_EQ(toolkit.boxes[0].kind, ShownBox::Box);
    EXPECT_EQ(toolkit.boxes[0].text, T(Text::Configure));
    EXPECT_EQ(toolkit.boxes[1].kind, ShownBox::YesNo);
    EXPECT_EQ(toolkit.boxes[1].text, T(Text::ConfigureOffer));
    // The blank box left panel 0 as the detection says, before the offer.
    EXPECT_EQ(toolkit.boxes[1].panels.value(0), T(Text::NotConfigured));
    EXPECT_EQ(toolkit.boxes[2].text, T(Text::WriteFlashToo));
    EXPECT_EQ(toolkit.boxes[3].kind, ShownBox::Box);
    EXPECT_EQ(toolkit.boxes[3].caption, T(Text::ConfigCaption));
    EXPECT_EQ(toolkit.boxes[3].text, T(Text::ConfigFpgaDone));
    EXPECT_EQ(toolkit.fileDialogs,
              QStringList({T(Text::OpenBitCaption) + "|" + T(Text::BitFilter)}));
    ASSERT_FALSE(toolkit.progressDialogs.isEmpty());
    EXPECT_EQ(toolkit.progressDialogs[0],
              T(Text::ConfigCaption) + "|" + T(Text::ConfigStepLoad) + "|1000");
    EXPECT_FALSE(toolkit.progressOpen);
    EXPECT_GT(toolkit.progressCalls, 10);
    EXPECT_EQ(form->StatusBar1->PanelText(0), T(Text::XcfFound));
    EXPECT_TRUE(form->RadioGroup4->isEnabled());

    ClickItem(form->RadioGroup3, Sine);
    RunPasses(3);
    EXPECT_EQ(toolkit.boxes.size(), 4u);
    EXPECT_EQ(form->StatusBar1->PanelText(1), QStringLiteral("3"));
    EXPECT_EQ(spy::Seen.coefWrites, 2);
    EXPECT_EQ(Shown(), Transformed(Sine, 2));
}

// Over the XVC cable of the command line: the configuration has a connection of its own,
// closed before the next Start opens its own.
TEST_F(ConfigureWindowTest, BlankBoardOnTheXvcCableIsConfiguredAndRuns) {
    auto server = simboard_test::StartServer({"--xvc", "--port", "0", "--model", "blank"});
    ASSERT_NE(server.port, 0) << server.process->Output();
    form->Core->UseBoard(XvcBoard("127.0.0.1", server.port), false);
    ClickItem(form->RadioGroup3, Sine);
    toolkit.openFileName = QString::fromStdString(path.string());
    toolkit.yesNoAnswers = {true, false};
    form->Button1->click();
    ASSERT_EQ(toolkit.boxes.size(), 4u) << toolkit.boxes.back().text.toStdString();
    EXPECT_EQ(toolkit.boxes[3].text, T(Text::ConfigFpgaDone));
    EXPECT_EQ(form->StatusBar1->PanelText(0), T(Text::XcfFound));
    EXPECT_FALSE(form->RadioGroup4->isEnabled());

    RunPasses(3);
    EXPECT_EQ(toolkit.boxes.size(), 4u);
    EXPECT_EQ(form->StatusBar1->PanelText(1), QStringLiteral("3"));
    EXPECT_EQ(Shown(), Transformed(Sine, 2));
}

// The key of the menu's entry asks for a file while no run is under way; a cancelled
// dialog leaves everything as it was.
TEST_F(ConfigureWindowTest, TheKeyOpensTheFileDialog) {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(toolkit.fileDialogs,
              QStringList({T(Text::OpenBitCaption) + "|" + T(Text::BitFilter)}));
    EXPECT_TRUE(toolkit.boxes.empty());
    EXPECT_TRUE(toolkit.progressDialogs.isEmpty());
}

}  // namespace
