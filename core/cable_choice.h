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
    // Windows: the printer port may be a card at a base of its own ("0xD010"; empty: the
    // port group's).
    bool takesPortBase = false;
    std::string portBase;
};

// What the user chose; device, xvc and portBase as in CableDialog.
struct CableChoice {
    CableKind kind = CableKind::PrinterPort;
    int device = -1;
    std::string xvc;
    std::string portBase;
};

// The user's setting that keeps the chosen cable as --cable names it (empty: the printer
// port; "0xHHHH": a card's base, as --port-base names it).
inline constexpr const char* CableSettingKey = "cable";

// The dialog for board's cable, with the FTDI devices attached now.
CableDialog MakeCableDialog(const BoardDescription& board);
// The --cable text of a choice in dialog; for the printer port its --port-base value, empty
// for the port group's base.
std::string CableText(const CableDialog& dialog, const CableChoice& choice);
