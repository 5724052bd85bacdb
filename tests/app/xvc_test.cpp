// The window on the XVC cable: a run against lamero-simboard --xvc, and a cable that
// cannot be reached, through the toolkit seam.
#include "app_fixture.h"
#include "jtag/jtag.h"
#include "tests/simboard/running_server.h"

namespace {

class XvcWindowTest : public AppTest {
  protected:
    // A port that was free a moment ago: nothing listens there.
    static std::uint16_t DeadPort() {
        auto server = simboard_test::StartServer({"--xvc", "--port", "0"});
        return server.port;  // the server ends with this scope
    }
};

TEST_F(XvcWindowTest, RunsOnTheXvcCableWithThePortGroupDisabled) {
    auto server = simboard_test::StartServer({"--xvc", "--port", "0"});
    ASSERT_NE(server.port, 0) << server.process->Output();
    form->UseXvcCable("127.0.0.1", server.port, false);
    EXPECT_FALSE(form->RadioGroup4->isEnabled());
    ClickItem(form->RadioGroup3, Sine);

    // The cable's text stands at the first message-processing point, in place of the port's.
    QStringList firstPoint;
    const int base = toolkit.processCount;
    toolkit.onProcessMessages = [&] {
        if (firstPoint.isEmpty()) firstPoint = Panels();
        if (toolkit.processCount - base == StartupPoints + 3) form->Button2->click();
    };
    form->Button1->click();
    ASSERT_FALSE(firstPoint.isEmpty());
    EXPECT_EQ(firstPoint[2],
              QStringLiteral("XVCケーブル 127.0.0.1:%1 に接続しました").arg(server.port));
    EXPECT_TRUE(toolkit.boxes.empty());
    EXPECT_EQ(Panels()[0], QStringLiteral("Spartan3とXCFが見つかりました"));
    EXPECT_EQ(Panels()[1], QStringLiteral("3"));
    EXPECT_NE(PowerPeakX(), -1);
    // The group stays disabled after the run, and the printer port was never opened.
    EXPECT_FALSE(form->RadioGroup4->isEnabled());
    EXPECT_FALSE(IsParallelPortOpen());
    // The connection is closed with the run: another client gets the board.
    EXPECT_TRUE(server.process->WaitForStderr("client disconnected", std::chrono::seconds(10)));
}

TEST_F(XvcWindowTest, AnUnreachableCableEndsTheStartWithABoxNamingIt) {
    const std::uint16_t port = DeadPort();
    ASSERT_NE(port, 0);
    form->UseXvcCable("127.0.0.1", port, false);
    for (int attempt = 0; attempt < 2; ++attempt) {
        form->Button1->click();
        ASSERT_EQ(toolkit.boxes.size(), static_cast<std::size_t>(attempt + 1));
        const ShownBox& box = toolkit.boxes.back();
        EXPECT_EQ(box.caption, QStringLiteral("エラー"));
        EXPECT_TRUE(box.text.startsWith(
            QStringLiteral("XVCサーバ 127.0.0.1:%1 に接続できません。").arg(port)))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("Connection refused")));
        EXPECT_EQ(box.panels[2],
                  QStringLiteral("XVCケーブル 127.0.0.1:%1 と通信できません").arg(port));
        EXPECT_EQ(toolkit.processCount, 0);
        EXPECT_FALSE(form->Running);
        EXPECT_FALSE(form->RadioGroup4->isEnabled());
    }
}

// The server goes away during a run: the frame that did not come back is neither plotted
// nor counted, and the run ends with the box.
TEST_F(XvcWindowTest, AServerLostDuringARunEndsItWithTheBox) {
    auto server = simboard_test::StartServer({"--xvc", "--port", "0"});
    ASSERT_NE(server.port, 0);
    form->UseXvcCable("127.0.0.1", server.port, false);
    const int base = toolkit.processCount;
    toolkit.onProcessMessages = [&] {
        if (toolkit.processCount - base == StartupPoints + 2) {
            server.process->Terminate();
            server.process->WaitForExit(std::chrono::seconds(10));
        }
    };
    form->Button1->click();
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_TRUE(toolkit.boxes[0].text.contains(QStringLiteral("127.0.0.1:%1").arg(server.port)));
    EXPECT_EQ(Panels()[1], QStringLiteral("2"));
    EXPECT_FALSE(form->Running);
}

}  // namespace
