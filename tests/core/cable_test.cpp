// SPDX-License-Identifier: MIT
// The window on an FTDI cable, through the stand-in libftdi1 over the simulated board
// (the dynamic loader's search path puts it in libftdi1's place): the cable dialog and
// the settings that keep its choice, the cable held from Start to the run's end, and the
// boxes of its faults.
#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/core/core_fixture.h"

namespace {

constexpr const char* Variables[] = {"LAMERO_FTDI_BOARD", "LAMERO_FTDI_FAULT", "LAMERO_FTDI_SERIAL",
                                     "LAMERO_FTDI_STATS", "LAMERO_FTDI_CLOCK"};

class CableTest : public CoreTest {
  protected:
    void TearDown() override {
        core.reset();
        Plug({});
        unsetenv("LAMERO_FTDI_CLOCK");
        std::filesystem::remove(stats_);
        CoreTest::TearDown();
    }
    // The simulated device the variables describe, made anew at the next open.
    void Plug(std::vector<std::pair<const char*, std::string>> vars) {
        using Forget = void (*)();
        const auto forget =
            reinterpret_cast<Forget>(dlsym(RTLD_DEFAULT, "lamero_sim_ftdi_forget_device"));
        ASSERT_NE(forget, nullptr) << "the stand-in libftdi1 is not loaded: LD_LIBRARY_PATH";
        for (const char* name : Variables) unsetenv(name);
        setenv("LAMERO_FTDI_CLOCK", "instant", 1);
        for (const auto& [name, value] : vars) setenv(name, value.c_str(), 1);
        forget();
    }
    // The counters the stand-in appends at each close of the channel.
    std::string Closes() const {
        std::ifstream in(stats_);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Choose(CableChoice choice) {
        window.cableChoice = choice;
        core->MenuChosen(Command::ChooseCable);
    }

    const std::filesystem::path stats_ =
        std::filesystem::temp_directory_path() / "lamero-core-cable-stats";
    MemoryCableSetting settings;
};

bool PortGroupEnabled(const FakeWindow& window) {
    return window.groupEnabled[static_cast<int>(Group::Port)];
}

// The device chosen in the dialog is kept in the settings and reached at every Start, held
// from the Start to the run's end only; the next window takes it from the settings unless
// its command line names a board; the printer port chosen again gives the group back.
TEST_F(CableTest, TheChosenDeviceIsKeptAndHeldForEachRun) {
    std::filesystem::remove(stats_);
    Plug({{"LAMERO_FTDI_SERIAL", "LMR0001"}, {"LAMERO_FTDI_STATS", stats_.string()}});
    core->UseBoard(BoardDescription{}, false, &settings);
    EXPECT_TRUE(PortGroupEnabled(window));

    Choose({CableKind::Ftdi, 0, "", ""});
    ASSERT_EQ(window.cableDialog.devices.size(), 1u);
    EXPECT_EQ(window.cableDialog.kind, CableKind::PrinterPort);
    EXPECT_NE(window.cableDialog.devices[0].label.find("0403:6010"), std::string::npos);
    EXPECT_NE(window.cableDialog.devices[0].label.find("LMR0001"), std::string::npos);
    EXPECT_EQ(settings.kept, "ft2232?serial=LMR0001");
    EXPECT_FALSE(PortGroupEnabled(window));

    std::string closesDuringRun = "not run";
    RunPasses(2, [&](int) { closesDuringRun = Closes(); });
    EXPECT_EQ(closesDuringRun, "") << "the device stays open during the run";
    EXPECT_NE(Closes(), "") << "and is closed when it ends";
    EXPECT_EQ(window.panels[1], "2");
    EXPECT_EQ(window.Logged("box"), std::vector<std::string>{});
    EXPECT_FALSE(PortGroupEnabled(window));

    // The dialog opens on the cable in use.
    window.cableChoice.reset();
    core->MenuChosen(Command::ChooseCable);
    EXPECT_EQ(window.cableDialog.kind, CableKind::Ftdi);
    EXPECT_EQ(window.cableDialog.device, 0);

    // A new window: the settings' cable, unless the command line names the board.
    FakeWindow second;
    WindowCore again(second);
    again.FormCreate();
    again.UseBoard(BoardDescription{}, false, &settings);
    EXPECT_FALSE(second.groupEnabled[static_cast<int>(Group::Port)]);
    FakeWindow third;
    WindowCore overridden(third);
    overridden.FormCreate();
    BoardDescription simulated;
    simulated.simulate = true;
    overridden.UseBoard(simulated, false, &settings);
    EXPECT_TRUE(third.groupEnabled[static_cast<int>(Group::Port)]);

    Choose({CableKind::PrinterPort, -1, "", ""});
    EXPECT_EQ(settings.kept, "");
    EXPECT_TRUE(PortGroupEnabled(window));
}

// An XVC address is taken with or without its scheme; a bad one is refused with a box and
// changes nothing; Cancel changes nothing.
TEST_F(CableTest, AnXvcAddressIsCheckedBeforeItIsKept) {
    Plug({{"LAMERO_FTDI_BOARD", "none"}});
    core->UseBoard(BoardDescription{}, false, &settings);
    Choose({CableKind::Xvc, -1, "lab-pc:3000", ""});
    EXPECT_EQ(settings.kept, "xvc://lab-pc:3000");
    EXPECT_FALSE(PortGroupEnabled(window));
    EXPECT_EQ(window.cableDialog.noDevices, "FTDIのデバイスが見つかりません ");

    Choose({CableKind::Xvc, -1, "xvc://lab-pc:99999", ""});
    ASSERT_EQ(window.Logged("box").size(), 1u);
    EXPECT_NE(window.Logged("box")[0].find("ケーブルの指定が正しくありません"), std::string::npos);
    EXPECT_EQ(settings.kept, "xvc://lab-pc:3000");
    EXPECT_EQ(settings.saves, 1);

    window.cableChoice.reset();
    core->MenuChosen(Command::ChooseCable);
    EXPECT_EQ(window.cableDialog.kind, CableKind::Xvc);
    EXPECT_EQ(window.cableDialog.xvc, "lab-pc:3000");
    EXPECT_EQ(settings.saves, 1);
}

// Each fault of the cable is one box that names the cable and the fix; a cable pulled
// mid-run keeps the frames taken before it.
TEST_F(CableTest, EachFaultIsOneBoxNamingTheCableAndTheFix) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::string>> device;
        const char* says;
        const char* frames;  // panel 1 after the run
    };
    const Case cases[] = {
        {"no device", {{"LAMERO_FTDI_BOARD", "none"}}, "が見つかりません", ""},
        {"busy", {{"LAMERO_FTDI_FAULT", "busy"}}, "ほかのプログラムが使用中です", ""},
        {"permission", {{"LAMERO_FTDI_FAULT", "access"}}, "udevルール 60-lamero-ftdi.rules", ""},
        {"pulled mid-run", {{"LAMERO_FTDI_BOARD", "unplug:2"}}, "との通信が途絶えました", "2"},
    };
    BoardDescription board;
    board.ftdi = "ft2232";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window = FakeWindow{};
        core = std::make_unique<WindowCore>(window);
        core->FormCreate();
        core->UseBoard(board, false);
        Plug(c.device);
        RunPasses(5);
        const std::vector<std::string> boxes = window.Logged("box");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("FTDIケーブル ft2232 "), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(c.says), std::string::npos) << boxes[0];
        EXPECT_EQ(window.panels[1], c.frames);
        EXPECT_EQ(window.panels[2], "FTDIケーブル ft2232 と通信できません");
        EXPECT_FALSE(PortGroupEnabled(window));
    }
}

}  // namespace
