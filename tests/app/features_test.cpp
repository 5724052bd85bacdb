// SPDX-License-Identifier: MIT
// The spectrum's analysis features in the window, on the simulated board: the menu and
// its shortcuts, peak hold, averaging, freeze, single shot, the level label, export,
// recording and the waterfall.
#include <sys/resource.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/waterfallwindow.h"
#include "app_fixture.h"
#include "dsp/power.h"
#include "record/csv.h"
#include "record/npy.h"
#include "view/level.h"
#include "view/waterfall.h"

namespace {

using Frame = std::array<std::int16_t, 512>;

// Each test gets the application fixture plus a scratch folder for exported files, and a shortcut
// to the form's feature set so the tests can trigger its actions directly.
class FeaturesTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        features = form->Features.get();
        // The folder is named after the running test, so no two tests share one. It is emptied and
        // made again before use, so files from an earlier run can never satisfy a check.
        dir = std::filesystem::temp_directory_path() /
              (std::string("lamero-features-") +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        AppTest::TearDown();
        std::filesystem::remove_all(dir);
    }

    // Runs n passes and returns the frame of each, as the plot showed it.
    std::vector<Frame> Passes(int n, std::function<void(int)> atPass = {}) {
        std::vector<Frame> frames;
        // The frame is taken before atPass runs, so a callback that freezes or switches the source
        // still sees this pass's frame in the list. atPass gets the pass number counted from 1.
        RunPasses(n, [&] {
            frames.push_back(Shown());
            if (atPass) atPass(static_cast<int>(frames.size()));
        });
        return frames;
    }

    // The top margin above the plot, where the marker stands.
    QImage MarginStrip() const { return form->Image1->Image().copy(48, 0, 552, 16); }
    // Only pure white pixels are counted. Any feature marker gives more than 20 or 30 of them, and
    // a plain plot gives none.
    int WhiteInMargin() const {
        const QImage strip = MarginStrip();
        int n = 0;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x) n += strip.pixel(x, y) == qRgb(255, 255, 255);
        return n;
    }

    // Turns a file name into a QString path inside this test's scratch folder, as the save dialogs
    // of the fake toolkit return it.
    QString Path(const std::string& name) const {
        return QString::fromStdString((dir / name).string());
    }

    PlotFeatures* features = nullptr;
    std::filesystem::path dir;
};

// Squared magnitude of bin k, from the interleaved pairs of the frame. The products are widened
// first: (-32768)² is 2^30, and two of them make 2^31, which would overflow a 32-bit int. In a
// double the sum is still exact.
std::int64_t Energy(const Frame& f, int k) {
    return std::int64_t{f[2 * k]} * f[2 * k] + std::int64_t{f[2 * k + 1]} * f[2 * k + 1];
}

// Reads the whole file as raw bytes. A file that is missing yields an empty string, so a size
// check fails instead of the read throwing.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(FeaturesTest, EverythingStartsOffAndTheMenuShowsEachEntryWithItsShortcut) {
    EXPECT_FALSE(features->PeakHoldAction->isChecked());
    EXPECT_TRUE(features->DecayActions[0]->isChecked());
    EXPECT_TRUE(features->AverageActions[0]->isChecked());
    EXPECT_FALSE(features->ExponentialAction->isChecked());
    EXPECT_FALSE(features->FreezeAction->isChecked());
    EXPECT_FALSE(features->SingleShotAction->isChecked());
    EXPECT_FALSE(features->LevelAction->isChecked());
    EXPECT_FALSE(features->RecordAction->isChecked());
    EXPECT_TRUE(features->MarkerText().isEmpty());
    EXPECT_FALSE(features->LevelLabel()->isVisible());

    QStringList entries;
    // The lambda is held in a std::function so that it can call itself for submenus. Each level
    // adds one space to the indent, and separators are skipped, so the list below is the visible
    // entries with their shortcuts in portable text.
    const std::function<void(QMenu*, QString)> list = [&](QMenu* menu, QString indent) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            entries << indent + action->text() + QLatin1Char('\t') +
                           action->shortcut().toString(QKeySequence::PortableText);
            if (action->menu()) list(action->menu(), indent + QLatin1Char(' '));
        }
    };
    list(features->Menu(), QString());
    EXPECT_EQ(entries, QStringList({"ピークホールド\tP",
                                    "ピークをクリア\tShift+P",
                                    "ピークの減衰\t",
                                    " 減衰なし\tAlt+0",
                                    " 10dB/秒\tAlt+1",
                                    " 30dB/秒\tAlt+3",
                                    "平均化\t",
                                    " 平均なし\tCtrl+0",
                                    " 4回\tCtrl+1",
                                    " 16回\tCtrl+2",
                                    " 64回\tCtrl+3",
                                    " 指数平均\tCtrl+E",
                                    "フリーズ\tF",
                                    "単発\tS",
                                    "レベル表示\tL",
                                    "CSVで保存...\tCtrl+S",
                                    "PNGで保存...\tCtrl+Shift+S",
                                    "クリップボードにコピー\tCtrl+C",
                                    "実行を記録...\tCtrl+R",
                                    "ウォーターフォール...\tW",
                                    "FPGAのコンフィギュレーション...\tCtrl+B",
                                    "ケーブル...\tCtrl+K",
                                    "測定パネル\tM",
                                    "マーカーM1\t1",
                                    "デルタマーカーM2\t2",
                                    "ズーム\t",
                                    " 周波数拡大\tZ",
                                    " 周波数縮小\tShift+Z",
                                    " レベル拡大\tV",
                                    " レベル縮小\tShift+V",
                                    " 全体表示\tH",
                                    "フラットトップ窓\tT",
                                    "ブラックマン・ハリス窓\tB",
                                    "レベルの単位\t",
                                    " dB（表示の目盛）\tAlt+D",
                                    " dBFS\tAlt+F",
                                    " dBV（実効値）\tAlt+V",
                                    " dBm（50Ω）\tAlt+M",
                                    " フルスケール電圧...\tCtrl+F",
                                    "帯域電力の範囲...\tG",
                                    "最小値ホールド\tN",
                                    "参照波形\t",
                                    " 表示中の波形を参照にする\tR",
                                    " 参照を消去\tShift+R",
                                    " 差分（波形−参照）\tD",
                                    " 参照をCSVから読み込む...\tCtrl+O",
                                    " 参照をCSVに保存...\tCtrl+Shift+R"}));
    // Every action of the window must show its shortcut in a context menu, not only the actions of
    // the features menu.
    for (QAction* action : form->actions()) EXPECT_TRUE(action->isShortcutVisibleInContextMenu());

    // A right click on the image opens the menu where it was clicked.
    form->show();
    // The event carries both the local point and its global position. The menu is then expected to
    // open at the point that was clicked.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(200, 300),
                            form->Image1->mapToGlobal(QPoint(200, 300)));
    QApplication::sendEvent(form->Image1, &click);
    EXPECT_TRUE(features->Menu()->isVisible());
    // Closed here so that the popup does not stay up after the test.
    features->Menu()->hide();
}

TEST_F(FeaturesTest, ShortcutsOfTheWindowSwitchTheFeatures) {
    form->show();
    form->activateWindow();
    // Key clicks reach the window's shortcuts only once it is the active window. Without this wait
    // the keys could be lost and the checked states below would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_P);
    QTest::keyClick(form.get(), Qt::Key_2, Qt::ControlModifier);
    QTest::keyClick(form.get(), Qt::Key_F);
    EXPECT_TRUE(features->PeakHoldAction->isChecked());
    EXPECT_TRUE(features->AverageActions[2]->isChecked());
    EXPECT_EQ(features->Average().Length(), 16);
    EXPECT_EQ(features->MarkerText(), QStringLiteral("ピーク  平均16  フリーズ"));
    QTest::keyClick(form.get(), Qt::Key_P);
    QTest::keyClick(form.get(), Qt::Key_0, Qt::ControlModifier);
    QTest::keyClick(form.get(), Qt::Key_F);
    EXPECT_TRUE(features->MarkerText().isEmpty());
}

TEST_F(FeaturesTest, SwitchedOffAgainThePlotIsThePlainOne) {
    AttachBoard("xcf");
    // Every feature is switched on, 64-frame averaging included, and one pass runs. They are all
    // switched off again, with AverageActions[0] meaning no averaging. After two more passes the
    // image must match a plot drawn from scratch, pixel for pixel.
    for (QAction* action : {features->PeakHoldAction, features->AverageActions[3],
                            features->FreezeAction, features->SingleShotAction})
        action->trigger();
    Passes(1);
    for (QAction* action : {features->PeakHoldAction, features->AverageActions[0],
                            features->FreezeAction, features->SingleShotAction})
        action->trigger();
    EXPECT_TRUE(features->MarkerText().isEmpty());
    Passes(2);

    Canvas plain;
    // The reference plot is built the way a plain frame is drawn: the axes for 10000, then the
    // spectrum of the frame that was shown last.
    DrawAxes(plain, 10000);
    PlotSpectrum(plain, features->ShownFrame());
    EXPECT_EQ(form->Image1->Image(), CanvasImage(plain));
}

TEST_F(FeaturesTest, MarkerStandsInTheTopMarginWhileAFeatureIsOnAndSurvivesARateChange) {
    // The margin is captured before any feature is on. Switching peak hold off again must then
    // bring back exactly this strip.
    const QImage empty = MarginStrip();
    EXPECT_EQ(WhiteInMargin(), 0);
    features->PeakHoldAction->trigger();
    features->DecayActions[2]->trigger();
    EXPECT_EQ(features->MarkerText(), QStringLiteral("ピーク↓30dB/秒"));
    EXPECT_GT(WhiteInMargin(), 30);
    ClickItem(form->RadioGroup1, 6);  // the axes are repainted for 100 kHz
    EXPECT_GT(WhiteInMargin(), 30);
    features->PeakHoldAction->trigger();
    EXPECT_EQ(MarginStrip(), empty);
}

TEST_F(FeaturesTest, PeakHoldKeepsTheMaximumAcrossASourceChangeAndStartsAfreshAtStart) {
    AttachBoard("xcf");
    ClickItem(form->RadioGroup3, Sine);  // a tone one bin higher every frame
    features->PeakHoldAction->trigger();
    // A running per-bin maximum of the exact integer energies. It is checked at every pass,
    // including those after the switch to PWM at pass 3, so a change of source must not reset the
    // hold.
    std::vector<std::int64_t> highest(256, 0);
    Passes(6, [&](int pass) {
        const Frame f = Shown();
        for (int k = 0; k < 256; ++k) highest[k] = std::max(highest[k], Energy(f, k));
        for (int k = 0; k < 256; ++k)
            ASSERT_EQ(features->Peak().Powers()[k], std::ldexp(double(highest[k]), -30))
                << "pass " << pass << " bin " << k;
        if (pass == 3) ClickItem(form->RadioGroup3, Pwm);
    });

    // The green trace runs at the held level, under the power trace where they meet.
    const QImage& image = form->Image1->Image();
    int green = 0;
    // Bins 0 to 254 are checked at their own row. Green is the held trace alone, and yellow is
    // where the power trace lies over it.
    for (int k = 0; k < 255; ++k) {
        const QRgb pixel = image.pixel(48 + 2 * k, PowerRow(features->Peak().Powers()[k]));
        EXPECT_TRUE(pixel == qRgb(0, 255, 0) || pixel == qRgb(255, 255, 0)) << "bin " << k;
        green += pixel == qRgb(0, 255, 0);
    }
    // At least one green pixel shows that the held trace stood above the live one somewhere, not
    // only under it.
    EXPECT_GT(green, 0);

    features->ClearPeakAction->trigger();
    EXPECT_TRUE(features->Peak().Empty());

    // A new Start holds its own first frame only.
    const auto frames = Passes(1);
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ(features->Peak().Powers()[k], std::ldexp(double(Energy(frames[0], k)), -30));
}

TEST_F(FeaturesTest, AveragingShowsTheMeanPowerOfTheLastFramesAndRestartsOnASourceChange) {
    AttachBoard("xcf");
    features->AverageActions[1]->trigger();  // 4 frames
    EXPECT_EQ(features->MarkerText(), QStringLiteral("平均4"));
    std::vector<Frame> seen;
    Passes(8, [&](int pass) {
        seen.push_back(Shown());
        if (pass == 6) ClickItem(form->RadioGroup3, Sine);
        // The sum of the last four energies (exact integers), over four frames of 2^30.
        const int from = pass <= 6 ? std::max(0, pass - 4) : 6;
        for (int k = 0; k < 256; ++k) {
            std::int64_t sum = 0;
            for (int n = from; n < pass; ++n) sum += Energy(seen[n], k);
            // The integer sum is divided by the count and then scaled by 2^-30. The test repeats
            // the same steps, so it can check with equality.
            const double expected = std::ldexp(double(sum) / (pass - from), -30);
            ASSERT_EQ(features->Average().Powers()[k], expected) << "pass " << pass << " bin " << k;
            if (k < 255) {
                // The yellow power trace must stand at the row of the averaged power in every
                // column except the last bin.
                ASSERT_EQ(form->Image1->Image().pixel(48 + 2 * k, PowerRow(expected)),
                          qRgb(255, 255, 0))
                    << "pass " << pass << " bin " << k;
            }
        }
    });
    // Passes 7 and 8 ran on the sine source: the average restarted there.
    EXPECT_EQ(features->Average().Frames(), 2);

    // The 1250 Hz tone of the A/D converter stands out of the averaged floor.
    ClickItem(form->RadioGroup3, AdConverter);
    // Four passes fill the 4-frame average again after the switch to the A/D converter. The peak
    // is expected at bin 64, which is 1250 Hz when 10000 is spread over 512 points.
    Passes(4);
    EXPECT_EQ(features->Average().Frames(), 4);
    EXPECT_EQ(PowerPeakX(), 48 + 2 * 64);
}

TEST_F(FeaturesTest, ExponentialAverageWeighsEachNewFrameOneNth) {
    AttachBoard("xcf");
    features->AverageActions[1]->trigger();
    features->ExponentialAction->trigger();
    EXPECT_EQ(features->MarkerText(), QStringLiteral("指数平均4"));
    std::vector<double> expected(256);
    Passes(3, [&](int pass) {
        const Frame f = Shown();
        for (int k = 0; k < 256; ++k) {
            const double p = BinPower(f[2 * k], f[2 * k + 1]);
            // The first frame sets the average. Each later frame moves it a quarter of the way
            // toward the new power. For example, an old value of 8 and a new power of 4 give 7.
            expected[k] = pass == 1 ? p : expected[k] + (p - expected[k]) * 0.25;
            ASSERT_EQ(features->Average().Powers()[k], expected[k]) << "pass " << pass;
        }
    });
}

TEST_F(FeaturesTest, FreezeHoldsThePlotWhileTheCounterGoesOn) {
    AttachBoard("xcf");
    ClickItem(form->RadioGroup3, Sine);
    QImage frozen;
    Frame frozenFrame{};
    Passes(5, [&](int pass) {
        // Freeze is switched on after the second frame has been drawn. From pass 3 on, the image
        // and the shown frame must stay as they were, while panel 1 goes on counting passes.
        if (pass == 2) {
            features->FreezeAction->trigger();
            frozen = form->Image1->Image().copy();
            frozenFrame = Shown();
        }
        if (pass > 2) {
            EXPECT_EQ(form->Image1->Image(), frozen) << "pass " << pass;
            EXPECT_EQ(Shown(), frozenFrame);
            EXPECT_EQ(form->StatusBar1->PanelText(1), QString::number(pass));
        }
    });
    EXPECT_EQ(features->MarkerText(), QStringLiteral("フリーズ"));
    EXPECT_GT(WhiteInMargin(), 20);

    // Once freeze is off, the next pass draws a new plot and the marker leaves the margin.
    features->FreezeAction->trigger();
    Passes(1);
    EXPECT_NE(form->Image1->Image(), frozen);
    EXPECT_EQ(WhiteInMargin(), 0);
}

TEST_F(FeaturesTest, SingleShotRunsOnePassAndStops) {
    AttachBoard("xcf");
    features->SingleShotAction->trigger();
    // Stop is pressed only as a safety net, at the third pass.
    RunPasses(3);
    // Only one frame is read out, although three passes were allowed. The run then ends with the
    // port released and the port choice enabled again, and no box is shown.
    EXPECT_EQ(spy::Seen.outputReads, 1);
    EXPECT_EQ(form->StatusBar1->PanelText(1), QStringLiteral("1"));
    EXPECT_FALSE(form->Core->Running);
    EXPECT_TRUE(form->RadioGroup4->isEnabled());
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    EXPECT_TRUE(toolkit.boxes.empty());
    // Single shot stays on, so the next Start reads exactly one more frame.
    RunPasses(3);
    EXPECT_EQ(spy::Seen.outputReads, 2);
}

TEST_F(FeaturesTest, LevelLabelFollowsThePointerOverThePlotAndLeavesTheReadoutAlone) {
    AttachBoard("xcf");
    form->show();
    features->LevelAction->trigger();
    features->PeakHoldAction->trigger();
    // No frame has been shown before the first pass, and the level label has nothing to read from
    // until then.
    EXPECT_FALSE(features->HasShownFrame());
    Passes(1);
    ASSERT_TRUE(features->HasShownFrame());

    // x 177 falls in bin 64, since (177 − 48) / 2 rounds down to 64. The label must match
    // LevelReadout for the powers of the shown frame and the held peaks, and it must sit near the
    // pointer.
    QTest::mouseMove(form->Image1, QPoint(177, 300));
    QLabel* label = features->LevelLabel();
    ASSERT_TRUE(label->isVisible());
    double power[256];
    for (int k = 0; k < 256; ++k)
        power[k] = BinPower(features->ShownFrame()[2 * k], features->ShownFrame()[2 * k + 1]);
    EXPECT_EQ(label->text(), QString::fromStdString(
                                 LevelReadout(177, 300, 10000, power, features->Peak().Powers())));
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("ビン 64\n1250.0Hz\n-")));
    // The label is placed just below and to the right of the pointer, so that point 14 pixels down
    // and to the right lies inside it.
    EXPECT_TRUE(label->geometry().contains(QPoint(177 + 14, 300 + 14)));
    EXPECT_EQ(form->StaticText1->text(), QStringLiteral("1259Hz"));

    // Near the right edge it turns to the pointer's left.
    QTest::mouseMove(form->Image1, QPoint(555, 300));
    EXPECT_LT(label->geometry().right(), 555);
    // x 20 lies left of the plot. There the label hides and the frequency text is cleared.
    QTest::mouseMove(form->Image1, QPoint(20, 300));
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(form->StaticText1->text(), QString());

    QTest::mouseMove(form->Image1, QPoint(177, 300));
    EXPECT_TRUE(label->isVisible());
    features->LevelAction->trigger();
    // Switching the level display off hides the label even while the pointer is over the plot.
    EXPECT_FALSE(label->isVisible());
}

TEST_F(FeaturesTest, CsvPngAndClipboardCarryTheShownFrameAndImage) {
    AttachBoard("xcf");
    features->PeakHoldAction->trigger();
    features->AverageActions[1]->trigger();
    Passes(3);

    // No suffix is given here, so the file is expected as frame.csv.
    toolkit.saveFileName = Path("frame");  // the suffix is added
    features->SaveCsvAction->trigger();
    ASSERT_TRUE(toolkit.boxes.empty()) << toolkit.boxes[0].text.toStdString();
    EXPECT_EQ(toolkit.fileDialogs, QStringList({"CSVで保存|CSV (*.csv)"}));
    std::istringstream lines(ReadAll(dir / "frame.csv"));
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line + '\n');
    // One header line plus one row for each of the 256 bins.
    ASSERT_EQ(rows.size(), 257u);
    EXPECT_EQ(rows[0], CsvHeader({.peak = true, .average = true}));
    const Frame f = Shown();
    // The first, the 1250 Hz and the last bin are checked against rows formatted the same way. The
    // peak and average columns come from the held and averaged powers in dB.
    for (int k : {0, 64, 255}) {
        char text[CsvRowCapacity];
        const CsvRow row{2,
                         k,
                         10000,
                         f[2 * k],
                         f[2 * k + 1],
                         PowerDb(features->Peak().Powers()[k]),
                         PowerDb(features->Average().Powers()[k])};
        // FormatCsvRow returns the length of the text it wrote, so that is how much of the buffer
        // is compared.
        EXPECT_EQ(rows[1 + k], std::string(text, FormatCsvRow(text, row, {true, true})));
    }

    toolkit.saveFileName = Path("plot.png");
    features->SavePngAction->trigger();
    const QImage saved(Path("plot.png"));
    EXPECT_EQ(saved.size(), QSize(600, 550));
    // The saved PNG and the clipboard image are compared after conversion to the window image's
    // format, so only the pixels have to agree.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), form->Image1->Image());

    features->CopyAction->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              form->Image1->Image());

    // A cancelled dialog writes nothing; a folder that does not exist gets the error box.
    toolkit.saveFileName.clear();
    features->SaveCsvAction->trigger();
    toolkit.saveFileName = Path("missing/frame.csv");
    features->SavePngAction->trigger();
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].caption, QStringLiteral("エラー"));
    EXPECT_EQ(toolkit.boxes[0].text,
              QStringLiteral("ファイルを保存できませんでした\ncannot create ") +
                  Path("missing/frame.csv") + QStringLiteral(": No such file or directory"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::string>({"frame.csv", "plot.png"}));
}

TEST_F(FeaturesTest, CsvWithEveryFeatureOffHasTheCaptureColumnsOnly) {
    AttachBoard("xcf");
    toolkit.saveFileName = Path("before.csv");
    features->SaveCsvAction->trigger();
    // Saving before any frame has been shown gives a box without opening the dialog.
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].text, QStringLiteral("保存するフレームがありません"));
    EXPECT_TRUE(toolkit.fileDialogs.isEmpty());

    Passes(1);
    toolkit.saveFileName = Path("plain.csv");
    features->SaveCsvAction->trigger();
    const std::string text = ReadAll(dir / "plain.csv");
    // Only the header line is compared. With no feature on it must be the header with every option
    // off.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), CsvHeader({}));
}

// The recording's temporary files in dir: "run.npy.", six letters or digits, ".part".
int TemporaryFiles(const std::filesystem::path& dir, const std::string& target) {
    // A temporary name is the target, a dot, six characters and ".part", which is 12 characters
    // more. For "run.npy" that is 19.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == target.size() + 12 && name.starts_with(target + ".") &&
            name.ends_with(".part"))
            ++count;
    }
    return count;
}

TEST_F(FeaturesTest, RecordingTakesEveryFrameOfTheRunIntoTheNpyFile) {
    AttachBoard("xcf");
    ClickItem(form->RadioGroup3, Sine);
    toolkit.saveFileName = Path("run");
    // Arming while idle asks for the file name at once. The marker shows at once as well.
    features->RecordAction->trigger();  // armed while idle: the next Start records
    EXPECT_TRUE(features->RecordAction->isChecked());
    EXPECT_EQ(toolkit.fileDialogs, QStringList({"実行を記録|NumPy (*.npy)"}));
    EXPECT_EQ(features->MarkerText(), QStringLiteral("記録中"));

    const auto frames = Passes(4, [&](int) {
        EXPECT_EQ(form->StatusBar1->PanelText(2), QStringLiteral("記録中: run.npy"));
        // Exactly one temporary file exists while the run records. It is gone once the run ends,
        // and the recording is under its final name.
        EXPECT_EQ(TemporaryFiles(dir, "run.npy"), 1);
    });
    EXPECT_FALSE(features->RecordAction->isChecked());
    EXPECT_TRUE(features->MarkerText().isEmpty());
    EXPECT_EQ(form->StatusBar1->PanelText(2), QStringLiteral("記録しました: run.npy (4フレーム)"));
    EXPECT_EQ(TemporaryFiles(dir, "run.npy"), 0);

    const std::string bytes = ReadAll(dir / "run.npy");
    // Each frame is 512 16-bit values, so 1024 bytes. Four frames follow the header.
    ASSERT_EQ(bytes.size(), NpyHeaderSize + 4 * 1024);
    const auto header = NpyHeader(4);
    EXPECT_EQ(bytes.substr(0, NpyHeaderSize), std::string(header.begin(), header.end()));
    for (int n = 0; n < 4; ++n) {
        for (int i = 0; i < 512; ++i) {
            const auto lo = static_cast<unsigned char>(bytes[NpyHeaderSize + n * 1024 + 2 * i]);
            const auto hi = static_cast<unsigned char>(bytes[NpyHeaderSize + n * 1024 + 2 * i + 1]);
            // Each value is rebuilt from its low and high byte in little-endian order, and must
            // equal the frame that was shown in that pass.
            ASSERT_EQ(static_cast<std::int16_t>(lo | hi << 8), frames[n][i]) << n << "," << i;
        }
    }

    // Started during a run, the recording takes the frames from the next one on; the
    // menu entry ends it.
    toolkit.saveFileName = Path("part.npy");
    // Recording starts at pass 2 and takes frames from pass 3 on. It is ended at pass 4, after
    // that pass's frame was already taken, so the file holds frames 3 and 4.
    Passes(5, [&](int pass) {
        if (pass == 2) features->RecordAction->trigger();
        if (pass == 4) features->RecordAction->trigger();
    });
    EXPECT_EQ(ReadAll(dir / "part.npy").size(), NpyHeaderSize + 2 * 1024);
    EXPECT_EQ(form->StatusBar1->PanelText(2), QStringLiteral("記録しました: part.npy (2フレーム)"));
}

TEST_F(FeaturesTest, ARecordingThatCannotBeCreatedSaysWhyAndDoesNotRecord) {
    AttachBoard("xcf");
    toolkit.saveFileName = Path("missing/run.npy");
    features->RecordAction->trigger();
    // The file cannot be created, so the recording is switched off and its marker removed. One box
    // says why.
    Passes(1);
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_TRUE(toolkit.boxes[0].text.startsWith(
        QStringLiteral("記録を始められませんでした\ncannot create ")));
    EXPECT_FALSE(features->RecordAction->isChecked());
    EXPECT_TRUE(features->MarkerText().isEmpty());
}

TEST_F(FeaturesTest, ARecordingThatFailsMidRunStopsWithTheReasonAndTheRunGoesOn) {
    AttachBoard("xcf");
    // Past a file size limit every write fails with EFBIG, as with a full disk (SIGXFSZ,
    // which would end the process, is ignored meanwhile). The limit is below one block of
    // stdio's buffer, so the first write that reaches the file fails.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{2048, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    toolkit.saveFileName = Path("full.npy");
    features->RecordAction->trigger();
    Passes(20);
    // The limit and the signal are restored before any assertion, so a failing ASSERT cannot leave
    // later tests with a capped file size.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].caption, QStringLiteral("エラー"));
    EXPECT_EQ(toolkit.boxes[0].text, QStringLiteral("記録を中止しました\ncannot write ") +
                                         Path("full.npy") + QStringLiteral(": File too large"));
    // The run went on through all 20 passes, and only the recording stopped.
    EXPECT_EQ(form->StatusBar1->PanelText(1), QStringLiteral("20"));
    EXPECT_EQ(form->StatusBar1->PanelText(2), QStringLiteral("記録を中止しました"));
    EXPECT_FALSE(features->RecordAction->isChecked());
    // No partial file is left under the final name.
    EXPECT_FALSE(std::filesystem::exists(dir / "full.npy"));
}

TEST_F(FeaturesTest, WaterfallTakesEveryFrameAlsoWhileItsWindowIsClosed) {
    AttachBoard("xcf");
    ClickItem(form->RadioGroup3, Sine);
    TWaterfall* waterfall = features->Waterfall();
    EXPECT_FALSE(waterfall->isVisible());
    features->WaterfallAction->trigger();
    EXPECT_TRUE(waterfall->isVisible());
    EXPECT_TRUE(waterfall->isWindow());
    // The window is only resizable if its minimum width is below its maximum.
    EXPECT_LT(waterfall->minimumWidth(), waterfall->maximumWidth()) << "resizable";

    // Newest row before any frame of the run, so the test can tell how far it moved.
    const int first = waterfall->History().Newest();
    std::vector<Frame> frames = Passes(3, [&](int pass) {
        // The window is closed at pass 2. Frames keep going into its history while it is closed.
        if (pass == 2) waterfall->close();
    });
    EXPECT_FALSE(waterfall->isVisible());
    const auto more = Passes(2);
    frames.insert(frames.end(), more.begin(), more.end());

    // Five rows, the newest on top, each the frame's levels on the colour scale.
    const WaterfallHistory& history = waterfall->History();
    const int rows = history.Rows();
    // Each frame moves the newest row back by one, modulo the row count. After five frames it is
    // therefore first − 5. With 100 rows and first 0, for example, it is 95, and frame 0 is in row
    // 99.
    EXPECT_EQ(history.Newest(), (first + rows - 5) % rows);
    for (int n = 0; n < 5; ++n) {
        const int row = (history.Newest() + 4 - n) % rows;
        for (int k = 0; k < 256; ++k) {
            const double p = BinPower(frames[n][2 * k], frames[n][2 * k + 1]);
            ASSERT_EQ(history.Pixel(k, row), ViridisColourOfPower(p))
                << "frame " << n << " bin " << k;
        }
    }
}

// The axis is relabelled at a change of rate: the peaks and the rows of the old rate
// would stand at the wrong frequencies, so both start again with the first frame at the
// new rate, as the average does.
TEST_F(FeaturesTest, PeakHoldAndWaterfallStartAfreshAtARateChange) {
    AttachBoard("xcf");
    ClickItem(form->RadioGroup1, 4);  // 20 kHz
    features->PeakHoldAction->trigger();
    features->WaterfallAction->trigger();
    const auto frames = Passes(4, [&](int pass) {
        if (pass == 2) ClickItem(form->RadioGroup1, 5);  // 50 kHz from pass 3 on
    });
    // The spy records a value for each Start. The value changes from pass 3 on, so the new rate
    // applied from the third pass.
    EXPECT_EQ(spy::Seen.starts, std::vector<int>({4, 4, 1, 1}));

    for (int k = 0; k < 256; ++k) {
        // Only frames 3 and 4 (indices 2 and 3) count toward the hold. The peaks of the first two
        // passes, at the old rate, must be gone.
        const std::int64_t highest = std::max(Energy(frames[2], k), Energy(frames[3], k));
        ASSERT_EQ(features->Peak().Powers()[k], std::ldexp(double(highest), -30)) << "bin " << k;
    }
    // The two rows of the new rate, and black below them where the old rows were.
    const WaterfallHistory& history = features->Waterfall()->History();
    const int rows = history.Rows();
    for (int k = 0; k < 256; ++k) {
        for (int age = 0; age < 2; ++age) {
            const Frame& f = frames[3 - age];
            // Age 0 is the newest row and age 1 the one after it. The row after those two must be
            // black, since the old rows were cleared.
            ASSERT_EQ(history.Pixel(k, (history.Newest() + age) % rows),
                      ViridisColourOfPower(BinPower(f[2 * k], f[2 * k + 1])))
                << "bin " << k << " age " << age;
        }
        ASSERT_EQ(history.Pixel(k, (history.Newest() + 2) % rows), qRgb(0, 0, 0)) << "bin " << k;
    }
}

}  // namespace

namespace {

// The image forwards a left click to the core, shift for M2; the right button is the
// menu's.
TEST_F(FeaturesTest, ALeftClickOnTheImagePlacesTheMarkers) {
    // Both markers are switched on first, so that the clicks below have something to place.
    form->Core->MenuChosen(Command::Marker1);
    form->Core->MenuChosen(Command::Marker2);
    // A right click opens the menu and places nothing. M1 stays at −1 as long as it is unplaced.
    QTest::mouseClick(form->Image1, Qt::RightButton, {}, QPoint(PlotLeft + 2 * 30, 300));
    EXPECT_EQ(form->Core->Features.Measure().MarkerBin(1), -1);
    QTest::mouseClick(form->Image1, Qt::LeftButton, {}, QPoint(PlotLeft + 2 * 30, 300));
    // At two pixels per bin from PlotLeft, x PlotLeft + 60 is bin 30 for M1. With shift, x
    // PlotLeft + 140 is bin 70 for M2.
    QTest::mouseClick(form->Image1, Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(PlotLeft + 2 * 70, 300));
    EXPECT_EQ(form->Core->Features.Measure().MarkerBin(1), 30);
    EXPECT_EQ(form->Core->Features.Measure().MarkerBin(2), 70);
}

}  // namespace
