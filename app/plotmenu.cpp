// The context menu of the spectrum and its actions. Each action is also a shortcut of
// the main window, shown beside its menu entry.
#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>

#include "app/Unit1.h"
#include "app/plotfeatures.h"
#include "app/waterfallwindow.h"

namespace {

// Decay rates in dB per second, indexed like DecayActions. An average length of 1 stands for
// "off", indexed like AverageActions.
constexpr double DecayRates[3] = {0, 10, 30};
constexpr int AverageLengths[4] = {1, 4, 16, 64};

}  // namespace

void PlotFeatures::CreateActions() {
    // Each action belongs to this object and is added to the window, so its shortcut works
    // wherever the window has the focus.
    const auto make = [this](const QString& text, const QKeySequence& key, bool checkable) {
        auto* action = new QAction(text, this);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setShortcutVisibleInContextMenu(true);
        action->setCheckable(checkable);
        form_.addAction(action);
        return action;
    };

    PeakHoldAction = make(QStringLiteral("ピークホールド"), Qt::Key_P, true);
    connect(PeakHoldAction, &QAction::toggled, this, [this](bool on) {
        peakOn_ = on;
        // The held peaks are cleared both when peak hold is turned on and when it is turned off,
        // so turning it back on starts fresh.
        peak_.Clear();
        UpdateMarkers();
    });
    ClearPeakAction = make(QStringLiteral("ピークをクリア"), Qt::SHIFT | Qt::Key_P, false);
    connect(ClearPeakAction, &QAction::triggered, this, [this] { peak_.Clear(); });

    auto* decays = new QActionGroup(this);
    const QString decayTexts[3] = {QStringLiteral("減衰なし"), QStringLiteral("10dB/秒"),
                                   QStringLiteral("30dB/秒")};
    // With Alt: 0 is no decay, 1 is 10 dB/s and 3 is 30 dB/s.
    const Qt::Key decayKeys[3] = {Qt::Key_0, Qt::Key_1, Qt::Key_3};
    for (int i = 0; i < 3; ++i) {
        DecayActions[i] = make(decayTexts[i], Qt::ALT | decayKeys[i], true);
        decays->addAction(DecayActions[i]);
        connect(DecayActions[i], &QAction::triggered, this, [this, i] {
            peak_.SetDecay(DecayRates[i]);
            UpdateMarkers();
        });
    }
    // setChecked does not emit triggered, so this only shows the starting choice and leaves the
    // decay untouched.
    DecayActions[0]->setChecked(true);

    auto* averages = new QActionGroup(this);
    const Qt::Key averageKeys[4] = {Qt::Key_0, Qt::Key_1, Qt::Key_2, Qt::Key_3};
    const QString averageTexts[4] = {QStringLiteral("平均なし"), QStringLiteral("4回"),
                                     QStringLiteral("16回"), QStringLiteral("64回")};
    for (int i = 0; i < 4; ++i) {
        AverageActions[i] = make(averageTexts[i], Qt::CTRL | averageKeys[i], true);
        averages->addAction(AverageActions[i]);
        connect(AverageActions[i], &QAction::triggered, this, [this, i] {
            // ExponentialAction is read when the action fires; by then it has been created below.
            average_->SetLength(AverageLengths[i], ExponentialAction->isChecked());
            UpdateMarkers();
        });
    }
    AverageActions[0]->setChecked(true);
    ExponentialAction = make(QStringLiteral("指数平均"), Qt::CTRL | Qt::Key_E, true);
    connect(ExponentialAction, &QAction::toggled, this, [this](bool on) {
        // Keeps the current length and changes only the mode.
        average_->SetLength(average_->Length(), on);
        UpdateMarkers();
    });

    FreezeAction = make(QStringLiteral("フリーズ"), Qt::Key_F, true);
    connect(FreezeAction, &QAction::toggled, this, [this] { UpdateMarkers(); });
    SingleShotAction = make(QStringLiteral("単発"), Qt::Key_S, true);
    connect(SingleShotAction, &QAction::toggled, this, [this] { UpdateMarkers(); });
    LevelAction = make(QStringLiteral("レベル表示"), Qt::Key_L, true);
    connect(LevelAction, &QAction::toggled, this, [this](bool on) {
        // Turning the level display off hides the label here; turning it on does not show it here.
        if (!on) levelLabel_->hide();
    });

    SaveCsvAction = make(QStringLiteral("CSVで保存..."), Qt::CTRL | Qt::Key_S, false);
    connect(SaveCsvAction, &QAction::triggered, this, [this] { SaveCsv(); });
    SavePngAction = make(QStringLiteral("PNGで保存..."), Qt::CTRL | Qt::SHIFT | Qt::Key_S, false);
    connect(SavePngAction, &QAction::triggered, this, [this] { SavePng(); });
    CopyAction = make(QStringLiteral("クリップボードにコピー"), Qt::CTRL | Qt::Key_C, false);
    connect(CopyAction, &QAction::triggered, this, [this] { CopyToClipboard(); });
    RecordAction = make(QStringLiteral("実行を記録..."), Qt::CTRL | Qt::Key_R, true);
    // The checked state that triggered carries becomes Record's on or off.
    connect(RecordAction, &QAction::triggered, this, [this](bool on) { Record(on); });

    // The first opening starts the history; from then on it follows every frame for the
    // program's life, also while the window is closed or minimised.
    WaterfallAction = make(QStringLiteral("ウォーターフォール..."), Qt::Key_W, false);
    // Made once, here, with the window's sample rate.
    waterfall_ = new TWaterfall(&form_);
    waterfall_->SetSampleRate(form_.SampleRate);
    connect(WaterfallAction, &QAction::triggered, this, [this] {
        // waterfallOn_ is set at the first opening. show, raise and activateWindow also bring an
        // already open window to the front.
        waterfallOn_ = true;
        waterfall_->show();
        waterfall_->raise();
        waterfall_->activateWindow();
    });
}

void PlotFeatures::CreateMenu() {
    // Uses the action pointers, so it must run after CreateActions. The menu holds the same action
    // objects, so the shortcuts and check marks are shared with the window.
    menu_ = new QMenu(&form_);
    // A popup does not take the font of the window it belongs to.
    menu_->setFont(form_.font());
    menu_->addAction(PeakHoldAction);
    menu_->addAction(ClearPeakAction);
    QMenu* decay = menu_->addMenu(QStringLiteral("ピークの減衰"));
    decay->setFont(form_.font());
    for (QAction* action : DecayActions) decay->addAction(action);
    QMenu* average = menu_->addMenu(QStringLiteral("平均化"));
    average->setFont(form_.font());
    for (QAction* action : AverageActions) average->addAction(action);
    // Separates the exponential mode from the choice of length.
    average->addSeparator();
    average->addAction(ExponentialAction);
    menu_->addSeparator();
    menu_->addAction(FreezeAction);
    menu_->addAction(SingleShotAction);
    menu_->addAction(LevelAction);
    menu_->addSeparator();
    menu_->addAction(SaveCsvAction);
    menu_->addAction(SavePngAction);
    menu_->addAction(CopyAction);
    menu_->addAction(RecordAction);
    menu_->addSeparator();
    menu_->addAction(WaterfallAction);
}
