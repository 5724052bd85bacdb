// SPDX-License-Identifier: MIT
// The cable dialog in Qt widgets: the printer port, an attached FTDI device from the
// list, or an XVC address; and the user's settings that keep the choice (QSettings).
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>

#include "core/cable_choice.h"

class CableDialogWidget : public QDialog {
    Q_OBJECT
  public:
    CableDialogWidget(QWidget* owner, const CableDialog& dialog);
    CableChoice Choice() const;

    QRadioButton* printerPort;
    QRadioButton* ftdi;
    QRadioButton* xvc;
    QComboBox* devices;
    QLineEdit* address;

  private:
    void ShowEnabled();
};
