// SPDX-License-Identifier: MIT
// Configuring the board from the window: the offer after the detection's box, the
// menu's entry, the file check before the board is touched, the progress and its cancel,
// and the detection and the coefficient image afterwards. On the simulated board, whose
// clock moves with every port access.
#include "config/configure.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "board/board.h"
#include "dsp/testframe.h"
#include "testbit/bit_file.h"
#include "tests/board/stepped_now.h"
#include "tests/core/core_fixture.h"

namespace {

using simclock::Stepped;
using simclock::SteppedNow;

std::string S(Text text) {
    return Japanese(text);
}

class ConfigureTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        Stepped = &stepped;
        SetBoardClock(SteppedNow);
        SetConfigClock(SteppedNow);
        dir = std::filesystem::temp_directory_path() /
              ("lamero-core-configure-" +
               std::to_string(testing::UnitTest::GetInstance()->random_seed()) +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        CoreTest::TearDown();
        SetBoardClock(nullptr);
        SetConfigClock(nullptr);
        Stepped = nullptr;
        std::filesystem::remove_all(dir);
    }

    void AttachSteppedBoard(const std::string& model) {
        board = sim::MakeBoard(model, stepped, 0x378);
        ASSERT_NE(board, nullptr) << model;
        sim::SetAttachedBoard(board.get());
        AttachSimulatedPort(sim::AttachedRead, sim::AttachedWrite);
    }

    std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string GoodFile() { return WriteFile("fft.bit", testbit::MakeBitFile({})); }

    // The boxes, questions, dialogs and progress in order.
    std::vector<std::string> Dialogs() const {
        std::vector<std::string> found;
        for (const std::string& line : window.log) {
            for (const char* prefix : {"box ", "yesno ", "open ", "progress ", "message "}) {
                if (line.rfind(prefix, 0) == 0) found.push_back(line);
            }
        }
        return found;
    }

    bool ShowsSpectrum() const {
        const auto& frame = core->Features.ShownFrame();
        return std::any_of(std::begin(frame), std::end(frame),
                           [](std::int16_t v) { return v != 0; });
    }

    sim::SteppedClock stepped;
    std::filesystem::path dir;

    const std::string blankBox = "box " + S(Text::BlankCaption) + ": " + S(Text::Configure);
    const std::string offer = "yesno " + S(Text::ConfigCaption) + ": " + S(Text::ConfigureOffer);
    const std::string openDialog = "open " + S(Text::OpenBitCaption) + "|" + S(Text::BitFilter);
    const std::string flashQuestion =
        "yesno " + S(Text::ConfigCaption) + ": " + S(Text::WriteFlashToo);
    const std::string loadStep =
        "progress " + S(Text::ConfigCaption) + " 1000 " + S(Text::ConfigStepLoad);
};

// Blank board: Start shows the blank box, then the offer; the chosen file goes into
// the FPGA with a progress dialog, the detection finds the design, and the next Start
// runs frames.
TEST_F(ConfigureTest, BlankBoardIsOfferedConfiguredAndThenRuns) {
    AttachSteppedBoard("blank");
    window.openFileName = GoodFile();
    window.answers = {true, false};  // configure now; not the flash
    core->Button1Click();

    const std::vector<std::string> dialogs = Dialogs();
    ASSERT_GE(dialogs.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(dialogs.begin(), dialogs.begin() + 5),
              (std::vector<std::string>{blankBox, offer, openDialog, flashQuestion, loadStep}));
    EXPECT_EQ(dialogs[dialogs.size() - 2], "progress end");
    EXPECT_EQ(dialogs.back(), "box " + S(Text::ConfigCaption) + ": " + S(Text::ConfigFpgaDone));
    EXPECT_GT(window.progressCalls, 10);
    EXPECT_EQ(core->PanelText(0), S(Text::XcfFound));
    EXPECT_EQ(core->PanelText(2), S(Text::Recognised));
    EXPECT_TRUE(core->GroupEnabled(Group::Port));

    window.log.clear();
    core->SelectItem(Group::Source, Sine);
    RunPasses(2);
    EXPECT_EQ(window.panels[1], "2");
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_TRUE(ShowsSpectrum());
}

// A board configured anew from the menu has its memories cleared: the next Start writes
// the coefficient image again, or the design would transform with zeros.
TEST_F(ConfigureTest, AfterConfiguringFromTheMenuTheNextStartWritesTheImageAgain) {
    AttachSteppedBoard("xcf");
    core->SelectItem(Group::Source, Sine);
    // A pass shows the frame of the pass before it.
    RunPasses(2);
    ASSERT_TRUE(ShowsSpectrum());
    EXPECT_TRUE(Dialogs().empty());

    window.openFileName = GoodFile();
    window.answers = {false};
    core->MenuChosen(Command::ConfigureBoard);
    EXPECT_EQ(Dialogs().back(), "box " + S(Text::ConfigCaption) + ": " + S(Text::ConfigFpgaDone));

    RunPasses(2);
    EXPECT_EQ(window.panels[1], "2");
    EXPECT_TRUE(ShowsSpectrum());
}

TEST_F(ConfigureTest, TheOfferFollowsABlankOrOtherDesignOnlyAndNoMeansNothingMore) {
    const struct {
        const char* model;
        bool offered;
    } cases[] = {{"blank", true}, {"otherdesign", true}, {"xcf", false}, {"empty", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        AttachSteppedBoard(c.model);
        window.log.clear();
        window.answers = {false};
        RunPasses(1);
        const std::vector<std::string> dialogs = Dialogs();
        EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), offer), c.offered ? 1 : 0);
        if (c.offered) {
            EXPECT_EQ(dialogs.back(), offer);
        }
        EXPECT_TRUE(window.Logged("open ").empty());
    }
}

TEST_F(ConfigureTest, TheMenuDoesNothingDuringARun) {
    AttachSteppedBoard("xcf");
    RunPasses(3, [&](int pass) {
        if (pass == 2) core->MenuChosen(Command::ConfigureBoard);
    });
    EXPECT_EQ(window.panels[1], "3");
    EXPECT_TRUE(window.Logged("open ").empty());
}

// A cancel during the load leaves the FPGA blank, and the detection says so again; no
// second offer follows.
TEST_F(ConfigureTest, CancelLeavesTheFpgaBlankAndTheDetectionShowsIt) {
    AttachSteppedBoard("blank");
    window.openFileName = GoodFile();
    window.answers = {false};
    window.cancelProgressAt = 300;
    core->MenuChosen(Command::ConfigureBoard);
    const std::vector<std::string> dialogs = Dialogs();
    ASSERT_GE(dialogs.size(), 4u);
    EXPECT_EQ(
        std::vector<std::string>(dialogs.end() - 4, dialogs.end()),
        (std::vector<std::string>{
            loadStep, "progress end",
            "box " + S(Text::ConfigCaption) + ": " + S(Text::ConfigCancelledBlank), blankBox}));
    EXPECT_EQ(core->PanelText(0), S(Text::NotConfigured));
}

// A file that fails its check gets its message, and nothing reaches the port.
TEST_F(ConfigureTest, AWrongFileLeavesTheBoardUntouched) {
    AttachSteppedBoard("blank");
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string text;
    } cases[] = {
        {"cut.bit", testbit::MakeBitFile({.flaw = testbit::Flaw::Cut}),
         Fill(Japanese(Text::ConfigFileCut), "cut.bit")},
        {"s400.bit", testbit::MakeBitFile({.flaw = testbit::Flaw::WrongDevice}),
         Fill(Japanese(Text::ConfigWrongPart), "s400.bit", "3s400ft256")},
        {"notes.bit",
         {'h', 'e', 'l', 'l', 'o'},
         Fill(Japanese(Text::ConfigNotBitFile), "notes.bit")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.log.clear();
        window.openFileName = WriteFile(c.name, c.bytes);
        const std::int64_t before = stepped.NowNs();
        core->MenuChosen(Command::ConfigureBoard);
        EXPECT_EQ(Dialogs(), (std::vector<std::string>{
                                 openDialog, "box " + S(Text::ErrorCaption) + ": " + c.text}));
        EXPECT_EQ(stepped.NowNs(), before) << "the port was used";
        EXPECT_TRUE(core->GroupEnabled(Group::Port));
    }
    // The dialog cancelled: nothing at all.
    window.log.clear();
    window.openFileName.clear();
    core->MenuChosen(Command::ConfigureBoard);
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{openDialog}));
}

// A close asked for while the progress is up cancels the work and closes the window
// once the board is released.
TEST_F(ConfigureTest, CloseDuringTheProgressCancelsAndClosesAfterwards) {
    AttachSteppedBoard("blank");
    window.openFileName = GoodFile();
    window.answers = {false};
    bool granted = true;
    window.onProgress = [&](int value) {
        if (value >= 200 && granted) granted = core->CloseRequest();
    };
    core->MenuChosen(Command::ConfigureBoard);
    EXPECT_FALSE(granted);
    EXPECT_EQ(window.log.back(), "close");
    EXPECT_EQ(window.Logged("close").size(), 1u);
    EXPECT_EQ(window.Logged("box " + S(Text::ConfigCaption) + ": " + S(Text::ConfigCancelledBlank))
                  .size(),
              1u);
}

// Whatever ends the work, the progress dialog (which disables the main window) ends too.
TEST_F(ConfigureTest, AnExceptionDuringTheWorkStillEndsTheProgress) {
    AttachSteppedBoard("blank");
    window.openFileName = GoodFile();
    window.answers = {false};
    window.onProgress = [&](int value) {
        if (value >= 200) throw std::runtime_error("out of memory");
    };
    EXPECT_THROW(core->MenuChosen(Command::ConfigureBoard), std::runtime_error);
    window.onProgress = {};
    EXPECT_EQ(Dialogs().back(), "progress end");
    EXPECT_TRUE(core->GroupEnabled(Group::Port));
}

// The progress dialog dispatches messages: a Start among them waits for the end.
TEST_F(ConfigureTest, StartDuringTheProgressDoesNothing) {
    AttachSteppedBoard("blank");
    window.openFileName = GoodFile();
    window.answers = {false};
    window.onProgress = [&](int value) {
        if (value >= 500) core->Button1Click();
    };
    core->MenuChosen(Command::ConfigureBoard);
    window.onProgress = {};
    EXPECT_EQ(Dialogs().back(), "box " + S(Text::ConfigCaption) + ": " + S(Text::ConfigFpgaDone));
    EXPECT_EQ(window.panels[1], "");
    EXPECT_FALSE(core->Running);
    EXPECT_TRUE(core->GroupEnabled(Group::Port));
}

}  // namespace
