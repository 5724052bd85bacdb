#include "app/Unit1.h"

#include <QCloseEvent>
#include <QFont>

#include "app/toolkit.h"
#include "jtag/jtag.h"
#include "view/plot.h"

namespace {

// The window's font by preference: the original Japanese UI font under both of its
// names, then the IPA font the setup installs, then whatever Japanese font the system
// offers.
QFont WindowFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("Sans Serif")});
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

TForm1::TForm1(QWidget* owner) : QWidget(owner) {
    setFont(WindowFont(12));
    // The layout sets every selection before any handler is connected, so none runs
    // while it loads.
    setupUi(this);
    setFixedSize(755, 590);
    StaticText1->setFont(WindowFont(27));
    StatusBar1->SetPanelWidths({200, 50, 300, 50});

    SampleRate = 10000;
    Running = false;
    WindowDirty = false;
    CoefficientsLoaded = false;

    connect(RadioGroup1, &TRadioGroup::Click, this, &TForm1::RadioGroup1Click);
    connect(Image1, &TImage::MouseMove, this, &TForm1::Image1MouseMove);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(RadioGroup2, &TRadioGroup::Click, this, &TForm1::RadioGroup2Click);
    connect(RadioGroup4, &TRadioGroup::Click, this, &TForm1::RadioGroup4Click);
    connect(RadioGroup3, &TRadioGroup::Click, this, &TForm1::RadioGroup3Click);
    Features = std::make_unique<PlotFeatures>(*this);

    FormCreate();
}

void TForm1::FormCreate() {
    MakeBitReverseTable(BitReverse);
    MakeTwiddleTable(CoefficientImage.Twiddle);
    RadioGroup1->SetItemIndex(3);
    DrawAxes(Image1->Canvas(), SampleRate);
    RepaintImage();
    SetPanel(0, QString::fromUtf8(Japanese(Text::ConnectBoard)));
}

void TForm1::RadioGroup1Click() {
    SampleRate = SampleRateTable[RadioGroup1->ItemIndex()];
    DrawAxes(Image1->Canvas(), SampleRate);
    Features->AxesDrawn();
    RepaintImage();
}

void TForm1::Image1MouseMove(Qt::KeyboardModifiers, int x, int y) {
    StaticText1->setText(QString::fromStdString(FrequencyReadout(x, y, SampleRate)));
}

void TForm1::RadioGroup2Click() {
    MakeWindowTable(RadioGroup2->ItemIndex(), CoefficientImage.Window, WindowDirty);
}

void TForm1::RadioGroup4Click() {
    SelectParallelPort(PortBases[RadioGroup4->ItemIndex()]);
}

void TForm1::ShowMessageBox(const std::string& text, const std::string& caption) {
    CurrentToolkit().MessageBox(this, QString::fromStdString(text),
                                QString::fromStdString(caption));
}

void TForm1::SetBoardStatus(const std::string& text) {
    SetPanel(0, QString::fromStdString(text));
}

// A close granted during a run is carried out when the outermost Start handler has
// released the port, so the window stays in place until the run has ended.
void TForm1::closeEvent(QCloseEvent* event) {
    bool canClose = false;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
    } else if (RunDepth > 0) {
        ClosePending = true;
        event->ignore();
    } else {
        event->accept();
    }
}

bool TForm1::focusNextPrevChild(bool next) {
    return FocusNextTabStop(this, next) || QWidget::focusNextPrevChild(next);
}

void TForm1::SetPanel(int panel, const QString& text) {
    StatusBar1->SetPanelText(panel, text);
}

void TForm1::RepaintImage() {
    Image1->update();
}
