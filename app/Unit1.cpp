// SPDX-License-Identifier: MIT
#include "app/Unit1.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>

#include "app/image.h"
#include "app/toolkit.h"
#include "app/waterfallwindow.h"

namespace {

// The window's font by preference: the original Japanese UI font under both of its
// names, then the IPA font the setup installs, then whatever Japanese font the system
// offers.
QFont WindowFont(int pixelSize) {
    // Qt takes the first family in this list that the system has, so each later name is used only
    // when every earlier one is missing.
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("Sans Serif")});
    // The size is in pixels, like the fixed window size the constructor sets, so the text keeps
    // its place among the widgets at any screen density.
    font.setPixelSize(pixelSize);
    return font;
}

// Every visible text comes from the texts table as UTF-8 bytes, which fromUtf8 decodes.
QString Say(Text text) {
    return QString::fromUtf8(Japanese(text));
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The order in which the constructor titles, fills and connects the option groups; each of the
// four groups that GroupWidget maps appears once.
constexpr Group Groups[] = {Group::SampleRate, Group::Window, Group::Source, Group::Port};

}  // namespace

TForm1::TForm1(QWidget* owner, SettingsStore* settings) : QWidget(owner) {
    setFont(WindowFont(12));
    // setupUi creates Button1, Image1, the radio groups and the status bar; every line below that
    // touches a widget needs it done first.
    setupUi(this);
    setFixedSize(755, 590);
    setWindowTitle(Say(Text::WindowTitle));
    Button1->setText(Say(Text::StartButton));
    Button2->setText(Say(Text::StopButton));
    StaticText1->setFont(WindowFont(27));
    // Four status-bar panels with their widths in pixels; ShowPanel addresses them by index.
    StatusBar1->SetPanelWidths({200, 50, 300, 50});

    // The core gets this form as its Window; it must exist before Image1 can show its canvas and
    // before any handler below is connected, since each one calls through Core.
    Core = std::make_unique<WindowCore>(*this);
    // Image1 paints straight from the core's canvas, which the core keeps; no copy is taken.
    Image1->SetCanvas(&Core->Image());
    // Each group shows the core's first selection before any handler is connected, so
    // none runs while the window is built.
    for (const Group group : Groups) {
        TRadioGroup* widget = GroupWidget(group);
        widget->setTitle(Say(WindowCore::GroupTitle(group)));
        QStringList items;
        // Item i of the widget is item i of the core's group, so the index that Selected sends
        // back reaches SelectItem unchanged.
        for (int i = 0; i < WindowCore::ItemCount(group); ++i)
            items << Say(WindowCore::ItemText(group, i));
        widget->setItems(items);
        widget->ShowItemIndex(Core->ItemIndex(group));
        connect(widget, &TRadioGroup::Selected, this,
                [this, group](int index) { Core->SelectItem(group, index); });
    }
    // The items exist only now: the tab order takes each group's items in a row where
    // the group stands, as the layout's own order would have placed them.
    QWidget* previous = nullptr;
    // A radio group gives one tab stop for each of its items, any other widget one; a group of
    // three items, for example, puts its three buttons in a row between the widgets before and
    // after it.
    for (QWidget* w : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(RadioGroup1),
                       static_cast<QWidget*>(StaticText1), static_cast<QWidget*>(Button2),
                       static_cast<QWidget*>(RadioGroup2), static_cast<QWidget*>(RadioGroup3),
                       static_cast<QWidget*>(RadioGroup4)}) {
        auto* group = qobject_cast<TRadioGroup*>(w);
        const int stops = group != nullptr ? static_cast<int>(group->items().size()) : 1;
        for (int i = 0; i < stops; ++i) {
            QWidget* stop = w;
            if (group != nullptr) stop = group->Button(i);
            // The first stop has nothing before it and only becomes previous; each later stop is
            // chained after the one before.
            if (previous != nullptr) QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
    connect(Image1, &TImage::MouseMove, this,
            [this](Qt::KeyboardModifiers, int x, int y) { Core->Image1MouseMove(x, y); });
    connect(Image1, &TImage::MouseLeave, this, [this] { Core->Image1MouseLeave(); });
    connect(Image1, &TImage::MouseDown, this,
            [this](Qt::KeyboardModifiers modifiers, int x, int y) {
                // Of the modifiers, only the Shift state reaches the core.
                Core->Image1MouseDown(x, y, modifiers.testFlag(Qt::ShiftModifier));
            });
    connect(Button1, &QPushButton::clicked, this, [this] { Core->Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Core->Button2Click(); });
    // ShowChecked and the level-label and waterfall methods all dereference Features, so the core
    // may call none of them before this line.
    Features = std::make_unique<PlotFeatures>(*this);
    // The menu's entries exist now to show the unit the settings hold.
    if (settings != nullptr) Core->Features.UseSettings(*settings);

    // FormCreate runs last, once every widget, connection and the settings are in place.
    Core->FormCreate();
}

// The widgets outlive the core (QWidget deletes them last): none of them may reach it
// once it is gone, whatever their deletion sends.
TForm1::~TForm1() {
    // Only connections whose receiver is this form are cut; those the widgets keep among
    // themselves stay.
    for (QObject* sender : std::initializer_list<QObject*>{Image1, Button1, Button2, RadioGroup1,
                                                           RadioGroup2, RadioGroup3, RadioGroup4})
        disconnect(sender, nullptr, this, nullptr);
    // Features goes first, then Core, the reverse of their creation.
    Features.reset();
    Core.reset();
}

// Port and any value outside the listed cases both fall to RadioGroup4, so the result is never
// null.
TRadioGroup* TForm1::GroupWidget(Group group) const {
    switch (group) {
        case Group::SampleRate:
            return RadioGroup1;
        case Group::Window:
            return RadioGroup2;
        case Group::Source:
            return RadioGroup3;
        case Group::Port:
            break;
    }
    return RadioGroup4;
}

void TForm1::ShowSelection(Group group, int index) {
    GroupWidget(group)->ShowItemIndex(index);
}

void TForm1::ShowGroupEnabled(Group group, bool enabled) {
    GroupWidget(group)->setEnabled(enabled);
}

// Any button other than Start means Button2.
void TForm1::ShowButtonEnabled(Button button, bool enabled) {
    (button == Button::Start ? Button1 : Button2)->setEnabled(enabled);
}

void TForm1::ShowPanel(int panel, const std::string& text) {
    StatusBar1->SetPanelText(panel, Q(text));
}

void TForm1::ShowReadout(const std::string& text) {
    StaticText1->setText(Q(text));
}

// Only the given area is scheduled for repaint; paintEvent then copies just that rectangle from
// the canvas.
void TForm1::RepaintImage(const Rect& area) {
    Image1->update(ToQRect(area));
}

// close() sends a close event, so the core's CloseRequest still decides whether the window closes.
void TForm1::Close() {
    close();
}

// The boxes, dialogs, waits and timers below go to the current toolkit with this form as owner;
// strings pass between std::string and QString as UTF-8.
void TForm1::ShowMessage(const std::string& text) {
    CurrentToolkit().ShowMessage(this, Q(text));
}

void TForm1::MessageBox(const std::string& text, const std::string& caption) {
    CurrentToolkit().MessageBox(this, Q(text), Q(caption));
}

bool TForm1::AskYesNo(const std::string& text, const std::string& caption) {
    return CurrentToolkit().AskYesNo(this, Q(text), Q(caption));
}

void TForm1::ProcessMessages() {
    CurrentToolkit().ProcessMessages();
}

void TForm1::Sleep(int milliseconds) {
    CurrentToolkit().Sleep(milliseconds);
}

bool TForm1::QueryPerformanceFrequency(std::int64_t& frequency) {
    return CurrentToolkit().QueryPerformanceFrequency(frequency);
}

bool TForm1::QueryPerformanceCounter(std::int64_t& count) {
    return CurrentToolkit().QueryPerformanceCounter(count);
}

std::string TForm1::SaveFileName(const std::string& caption, const std::string& filter) {
    return CurrentToolkit().GetSaveFileName(this, Q(caption), Q(filter)).toStdString();
}

bool TForm1::ChooseCable(const CableDialog& dialog, CableChoice& choice) {
    return CurrentToolkit().ChooseCable(this, dialog, choice);
}

std::string TForm1::OpenFileName(const std::string& caption, const std::string& filter) {
    return CurrentToolkit().GetOpenFileName(this, Q(caption), Q(filter)).toStdString();
}

// text holds the starting value shown in the box; it is overwritten only when the toolkit reports
// the box accepted, so on false the caller's text is unchanged.
bool TForm1::AskText(const std::string& caption, const std::string& prompt, std::string& text) {
    QString line = Q(text);
    if (!CurrentToolkit().GetText(this, Q(caption), Q(prompt), line)) return false;
    text = line.toStdString();
    return true;
}

void TForm1::BeginProgress(const std::string& caption, const std::string& text, int maximum) {
    CurrentToolkit().BeginProgress(this, Q(caption), Q(text), maximum);
}

bool TForm1::Progress(int value) {
    return CurrentToolkit().Progress(value);
}

void TForm1::EndProgress() {
    CurrentToolkit().EndProgress();
}

void TForm1::CopyImage(const Canvas& image) {
    // copy() detaches the image from the canvas's pixels, so the clipboard keeps this picture
    // after the canvas is next drawn.
    QGuiApplication::clipboard()->setImage(CanvasImage(image).copy());
}

void TForm1::ShowChecked(Command command, bool checked) {
    Features->ShowChecked(command, checked);
}

// The size is measured on the label itself: setting the text and adjustSize give the size it would
// take, without moving or showing it, though it keeps the new text.
Size TForm1::LevelLabelSize(const std::string& text) {
    QLabel* label = Features->LevelLabel();
    label->setText(Q(text));
    label->adjustSize();
    return {label->width(), label->height()};
}

// raise puts the label on top of its sibling widgets so none of them covers it.
void TForm1::ShowLevelLabel(const std::string& text, int left, int top) {
    QLabel* label = Features->LevelLabel();
    label->setText(Q(text));
    label->adjustSize();
    label->move(left, top);
    label->show();
    label->raise();
}

void TForm1::HideLevelLabel() {
    Features->LevelLabel()->hide();
}

// show, raise and activateWindow together bring the waterfall window forward with focus, whether
// it was hidden or behind another window.
void TForm1::ShowWaterfall() {
    TWaterfall* waterfall = Features->Waterfall();
    waterfall->show();
    waterfall->raise();
    waterfall->activateWindow();
}

// A minimized waterfall is still visible to Qt but counts here as not on screen.
bool TForm1::WaterfallOnScreen() {
    return Features->Waterfall()->isVisible() && !Features->Waterfall()->isMinimized();
}

// With rowsOnly, the repaint is limited to the spectrogram rectangle; otherwise the whole
// waterfall window is repainted.
void TForm1::RepaintWaterfall(bool rowsOnly) {
    TWaterfall* waterfall = Features->Waterfall();
    if (rowsOnly) {
        waterfall->update(waterfall->SpectrogramRect());
    } else {
        waterfall->update();
    }
}

// Every close, from the title bar or from Close(), asks the core; ignoring the event keeps the
// window open.
void TForm1::closeEvent(QCloseEvent* event) {
    if (Core->CloseRequest()) {
        event->accept();
    } else {
        event->ignore();
    }
}

// FocusNextTabStop is tried first so Tab can enter an option group at its selected item; when it
// declines, Qt's own tab chain built in the constructor applies.
bool TForm1::focusNextPrevChild(bool next) {
    return FocusNextTabStop(this, next) || QWidget::focusNextPrevChild(next);
}
