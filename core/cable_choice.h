// SPDX-License-Identifier: MIT
// The window's cable dialog as data: the printer port, an attached FTDI device or an XVC
// address; and where the window keeps the choice between sessions.
#pragma once

#include <string>
#include <vector>

#include "session/board_description.h"

enum class CableKind { PrinterPort, Ftdi, Xvc };

// An attached FTDI device: as the dialog lists it, and its --cable name.
struct CableOffer {
    std::string label;
    std::string cable;
};

struct CableDialog {
    std::vector<CableOffer> devices;
    std::string noDevices;  // the list's one line when it is empty
    // The choice the dialog opens with: the cable in use.
    CableKind kind = CableKind::PrinterPort;
    int device = -1;  // index into devices
    std::string xvc;  // HOST[:PORT]
};

// What the user chose; device and xvc as in CableDialog.
struct CableChoice {
    CableKind kind = CableKind::PrinterPort;
    int device = -1;
    std::string xvc;
};

// The user's settings, where the chosen cable is kept as --cable names it (empty: the
// printer port): QSettings in the Qt window, the registry in lamero.exe.
class CableSetting {
  public:
    virtual ~CableSetting() = default;
    virtual std::string Load() = 0;
    virtual void Save(const std::string& cable) = 0;
};

// The dialog for board's cable, with the FTDI devices attached now.
CableDialog MakeCableDialog(const BoardDescription& board);
// The --cable text of a choice in dialog; empty for the printer port.
std::string CableText(const CableDialog& dialog, const CableChoice& choice);
