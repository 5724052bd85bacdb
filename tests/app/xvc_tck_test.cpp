// SPDX-License-Identifier: MIT
// The window refuses an XVC server that sets TCK faster than the design follows.
#include "app_fixture.h"
#include "tests/jtag/scripted_server.h"

namespace {

class XvcTckWindowTest : public AppTest {};

TEST_F(XvcTckWindowTest, AServerGrantingTooFastATckEndsTheStartWithABox) {
    ScriptedServer server([](int fd) {
        // Reads the 8-byte getinfo: request and answers with the server's name and a 2048-byte
        // vector limit.
        ScriptedServer::Read(fd, 8);
        ScriptedServer::Write(fd, "xvcServer_v1.0:2048\n");
        // The 11 bytes are settck: plus the asked-for period in four bytes; the reply is the
        // granted period, little-endian.
        ScriptedServer::Read(fd, 11);
        ScriptedServer::Write(fd, std::string("\x14\0\0\0", 4));  // 20 ns: 50 MHz
        ScriptedServer::WaitForClose(fd);
    });
    ASSERT_NE(server.Port(), 0);
    form->Core->UseBoard(XvcBoard("127.0.0.1", server.Port()), false);
    form->Button1->click();
    // The design follows TCK up to 16.7 MHz, a period of about 60 ns, so a 20 ns grant is refused
    // with exactly one box.
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    const ShownBox& box = toolkit.boxes[0];
    EXPECT_EQ(box.caption, QStringLiteral("エラー"));
    EXPECT_TRUE(box.text.startsWith(
        QStringLiteral("XVCサーバ 127.0.0.1:%1 のTCKが速すぎます。FPGAの回路が動作するTCKは"
                       "16.7 MHzまでです。サーバのTCK周波数の設定を確認してください\n(")
            .arg(server.Port())))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("period of 20 ns")));
    EXPECT_EQ(box.panels[2],
              QStringLiteral("XVCケーブル 127.0.0.1:%1 と通信できません").arg(server.Port()));
    // Zero processing points shows the refusal came while connecting, before the run's loop.
    EXPECT_EQ(toolkit.processCount, 0);  // no run began
    EXPECT_FALSE(form->Core->Running);
}

}  // namespace
