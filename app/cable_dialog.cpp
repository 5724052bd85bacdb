// SPDX-License-Identifier: MIT
#include "app/cable_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "texts/texts.h"

namespace {

QString Say(Text text) {
    return QString::fromUtf8(Japanese(text));
}

}  // namespace

// The buttons and fields are children of the dialog, so Qt deletes them with it; the address field
// starts with the XVC address the dialog brings.
CableDialogWidget::CableDialogWidget(QWidget* owner, const CableDialog& dialog)
    : QDialog(owner),
      printerPort(new QRadioButton(Say(Text::PortGroup), this)),
      ftdi(new QRadioButton(Say(Text::CableFtdi), this)),
      xvc(new QRadioButton(Say(Text::CableXvc), this)),
      devices(new QComboBox(this)),
      address(new QLineEdit(QString::fromStdString(dialog.xvc), this)) {
    setWindowTitle(Say(Text::CableCaption));
    for (const CableOffer& offer : dialog.devices)
        devices->addItem(QString::fromStdString(offer.label));
    // With no device found, the list holds only the dialog's own no-devices text, and the FTDI
    // choice cannot be picked.
    if (dialog.devices.empty()) {
        devices->addItem(QString::fromStdString(dialog.noDevices));
        ftdi->setEnabled(false);
    }
    // A negative device index is clamped to the first entry: device -1 gives max(-1, 0) = 0.
    devices->setCurrentIndex(std::max(dialog.device, 0));
    // Below, any kind other than FTDI or XVC checks the printer port.
    address->setPlaceholderText(QStringLiteral("192.168.1.20:2542"));
    (dialog.kind == CableKind::Ftdi  ? ftdi
     : dialog.kind == CableKind::Xvc ? xvc
                                     : printerPort)
        ->setChecked(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Qt labels its standard buttons in English unless a translation is installed.
    buttons->button(QDialogButtonBox::Ok)->setText(Say(Text::OkButton));
    buttons->button(QDialogButtonBox::Cancel)->setText(Say(Text::CancelButton));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printerPort);
    layout->addWidget(ftdi);
    layout->addWidget(devices);
    layout->addWidget(xvc);
    layout->addWidget(address);
    layout->addWidget(buttons);
    // Any of the three buttons toggling, on or off, updates which field can be edited; ShowEnabled
    // then runs once for the starting choice, since setChecked ran before these connections
    // existed.
    for (QRadioButton* button : {printerPort, ftdi, xvc})
        connect(button, &QRadioButton::toggled, this, &CableDialogWidget::ShowEnabled);
    ShowEnabled();
    setMinimumWidth(480);
}

void CableDialogWidget::ShowEnabled() {
    devices->setEnabled(ftdi->isChecked());
    address->setEnabled(xvc->isChecked());
}

CableChoice CableDialogWidget::Choice() const {
    CableChoice choice;
    // The printer port is chosen whenever neither FTDI nor XVC is checked; the device index and
    // the trimmed address are read whatever the kind, so the caller reads only the one its kind
    // needs.
    choice.kind = ftdi->isChecked()  ? CableKind::Ftdi
                  : xvc->isChecked() ? CableKind::Xvc
                                     : CableKind::PrinterPort;
    choice.device = devices->currentIndex();
    choice.xvc = address->text().trimmed().toStdString();
    return choice;
}
