// SPDX-License-Identifier: MIT
// The window on the XVC cable: a run against lamero-simboard --xvc, and a cable that
// cannot be reached, through the toolkit seam.
#include <string>
#include <string_view>

#include "app_fixture.h"
#include "jtag/jtag.h"
#include "tests/simboard/running_server.h"

namespace {

using simboard_test::RunningServer;
using simboard_test::StartServer;

class XvcWindowTest : public AppTest {
  protected:
    // A port that was free a moment ago: nothing listens there.
    static std::uint16_t DeadPort() {
        auto server = StartServer({"--xvc", "--port", "0"});
        return server.port;  // the server ends with this scope
    }

    // A new server in place of the old one, on its port: a new board, whose memories are
    // empty.
    static void Restart(RunningServer& server, std::vector<std::string> options = {}) {
        const std::uint16_t port = server.port;
        server.process->Terminate();
        ASSERT_TRUE(server.process->WaitForExit(std::chrono::seconds(10)));
        options.insert(options.end(), {"--xvc", "--port", std::to_string(port)});
        server = StartServer(options);
        ASSERT_EQ(server.port, port) << server.process->Output();
    }

    static int Count(const std::string& text, std::string_view what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    QString FirstBox() const { return toolkit.boxes.empty() ? QString() : toolkit.boxes[0].text; }
};

TEST_F(XvcWindowTest, RunsOnTheXvcCableWithThePortGroupDisabled) {
    auto server = StartServer({"--xvc", "--port", "0"});
    ASSERT_NE(server.port, 0) << server.process->Output();
    form->Core->UseBoard(XvcBoard("127.0.0.1", server.port), false);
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
    form->Core->UseBoard(XvcBoard("127.0.0.1", port), false);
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
        EXPECT_FALSE(form->Core->Running);
        EXPECT_FALSE(form->RadioGroup4->isEnabled());
    }
}

// The server goes away during a run: the frame that did not come back is neither plotted
// nor counted, and the run ends with the box.
TEST_F(XvcWindowTest, AServerLostDuringARunEndsItWithTheBox) {
    auto server = StartServer({"--xvc", "--port", "0"});
    ASSERT_NE(server.port, 0);
    form->Core->UseBoard(XvcBoard("127.0.0.1", server.port), false);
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
    EXPECT_FALSE(form->Core->Running);
}

// A server restarted between two runs serves a new board with empty memories: the second
// run writes the coefficient image to it, and its frames are the transform with that image.
TEST_F(XvcWindowTest, AServerRestartedBetweenRunsGetsTheImageAgain) {
    auto server = StartServer({"--xvc", "--port", "0"});
    ASSERT_NE(server.port, 0) << server.process->Output();
    form->Core->UseBoard(XvcBoard("127.0.0.1", server.port), false);
    ClickItem(form->RadioGroup3, Sine);
    RunPasses(2);
    ASSERT_TRUE(toolkit.boxes.empty()) << FirstBox().toStdString();
    EXPECT_EQ(Shown(), Transformed(Sine, 1));

    Restart(server);
    RunPasses(3);
    EXPECT_TRUE(toolkit.boxes.empty()) << FirstBox().toStdString();
    EXPECT_EQ(form->StatusBar1->PanelText(1), QStringLiteral("3"));
    EXPECT_EQ(Shown(), Transformed(Sine, 2));
}

// Stop and Start at one message-processing point: the nested run goes on over the outer
// run's connection (the server takes one client at a time), and the outer run ends after
// it as after Stop. At 1 kHz each pass waits half a second for its A/D frame.
TEST_F(XvcWindowTest, StopThenStartAtOnePointRunsTheSecondRunOnTheSameConnection) {
    auto server = StartServer({"--xvc", "--port", "0"});
    ASSERT_NE(server.port, 0) << server.process->Output();
    form->Core->UseBoard(XvcBoard("127.0.0.1", server.port), false);
    ClickItem(form->RadioGroup1, 0);
    bool innerRan = false;
    toolkit.onProcessMessages = [&] {
        const int point = toolkit.processCount;
        if (point == StartupPoints + 1) {  // the first pass of the outer run
            form->Button2->click();
            form->Button1->click();
            innerRan = true;
            EXPECT_FALSE(form->Core->Running);
        }
        if (point == 2 * StartupPoints + 3) form->Button2->click();  // inner pass 2
    };
    form->Button1->click();
    EXPECT_TRUE(innerRan);
    EXPECT_TRUE(toolkit.boxes.empty()) << FirstBox().toStdString();
    EXPECT_EQ(toolkit.processCount, 2 * StartupPoints + 3);
    EXPECT_EQ(Panels()[1], QStringLiteral("2"));
    EXPECT_EQ(Panels()[2], QStringLiteral("AD変換したデータをFFTしています"));
    EXPECT_FALSE(form->Core->Running);
    // One connection for both runs, closed once they have ended.
    ASSERT_TRUE(server.process->WaitForStderr("client disconnected", std::chrono::seconds(10)));
    EXPECT_EQ(Count(server.process->Stderr(), "client connected"), 1) << server.process->Stderr();
    EXPECT_EQ(Count(server.process->Stderr(), "refused"), 0) << server.process->Stderr();
}

// A box or a save dialog held at a message-processing point for longer than the server
// waits for an idle client: the server has closed the connection by the next pass, which
// connects again and goes on without a box. A server restarted meanwhile has a new board,
// which gets the coefficient image again.
TEST_F(XvcWindowTest, ARunHeldPastTheServersIdleTimeoutConnectsAgainAndGoesOn) {
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "server restarted" : "idle connection dropped");
        toolkit.boxes.clear();
        auto server = StartServer({"--xvc", "--port", "0", "--idle-timeout", "1"});
        ASSERT_NE(server.port, 0) << server.process->Output();
        form->Core->UseBoard(XvcBoard("127.0.0.1", server.port), false);
        ClickItem(form->RadioGroup3, Sine);
        int pass = 0;
        RunPasses(3, [&] {
            if (++pass != 1) return;
            // The dialog is up until the server has dropped the connection.
            ASSERT_TRUE(
                server.process->WaitForStderr("closing the connection", std::chrono::seconds(10)));
            if (restart) Restart(server, {"--idle-timeout", "1"});
        });
        EXPECT_TRUE(toolkit.boxes.empty()) << FirstBox().toStdString();
        EXPECT_EQ(form->StatusBar1->PanelText(1), QStringLiteral("3"));
        EXPECT_EQ(Shown(), Transformed(Sine, 2));
        ASSERT_TRUE(server.process->WaitForStderr("client disconnected", std::chrono::seconds(10)));
        EXPECT_EQ(Count(server.process->Stderr(), "client connected"), restart ? 1 : 2)
            << server.process->Stderr();
    }
}

}  // namespace
