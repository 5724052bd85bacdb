// SPDX-License-Identifier: MIT
#include "core/cable_choice.h"

#include <cstdio>

#include "session/board_options.h"
#include "session/ftdi_devices.h"
#include "texts/texts.h"

namespace {

// The scheme CableText puts in front of an XVC address; it also tests whether the user already
// typed it.
constexpr std::string_view XvcScheme = "xvc://";

}  // namespace

// Builds the dialog's opening state from board: the port base as text, the attached FTDI devices,
// and which kind, device and address are preselected. A board that uses neither FTDI nor XVC
// leaves kind at PrinterPort.
CableDialog MakeCableDialog(const BoardDescription& board) {
    CableDialog dialog;
    dialog.takesPortBase = TakesPortBase;
    // A zero base leaves portBase empty, which the dialog reads as the port group's base. "0x%04X"
    // writes, for example, 0xD010.
    if (board.portBase != 0) {
        char text[8];
        std::snprintf(text, sizeof text, "0x%04X", board.portBase);
        dialog.portBase = text;
    }
    std::vector<AttachedFtdiDevice> devices;
    std::string why;
    // A failed listing shows its reason in parentheses; a listing that succeeds but finds nothing
    // gets the same line with nothing filled in.
    if (ListFtdiDevices(devices, why) != FtdiFailure::None) {
        dialog.noDevices = Fill(Japanese(Text::CableNoFtdiDevice), "(" + why + ")");
    } else if (devices.empty()) {
        dialog.noDevices = Fill(Japanese(Text::CableNoFtdiDevice), "");
    }
    for (const AttachedFtdiDevice& attached : devices) {
        // Only the first preset names the cable; a device without presets gets an empty one.
        const std::string preset = attached.presets.empty() ? "" : attached.presets.front();
        dialog.devices.push_back(
            {FtdiDeviceLabel(attached.device), FtdiCableNameFor(attached.device, preset)});
    }
    if (board.UsesFtdi()) {
        dialog.kind = CableKind::Ftdi;
        // Matched by --cable name, not by label; with duplicates the last match wins.
        for (std::size_t i = 0; i < dialog.devices.size(); ++i)
            if (dialog.devices[i].cable == board.ftdi) dialog.device = static_cast<int>(i);
        // A cable chosen before and not attached now stays on offer by its name.
        if (dialog.device < 0) {
            // The index is taken before push_back, so it points at the entry appended next, whose
            // label and cable are both the stored name.
            dialog.device = static_cast<int>(dialog.devices.size());
            dialog.devices.push_back({board.ftdi, board.ftdi});
        }
    } else if (board.UsesXvc()) {
        dialog.kind = CableKind::Xvc;
        dialog.xvc = XvcAddressText(board.xvcHost, board.xvcPort);
    }
    return dialog;
}

std::string CableText(const CableDialog& dialog, const CableChoice& choice) {
    switch (choice.kind) {
        case CableKind::PrinterPort:
            return dialog.takesPortBase ? choice.portBase : std::string();
        case CableKind::Ftdi:
            if (choice.device >= 0 && choice.device < static_cast<int>(dialog.devices.size()))
                return dialog.devices[static_cast<std::size_t>(choice.device)].cable;
            return "ftdi";
        case CableKind::Xvc:
            return choice.xvc.starts_with(XvcScheme) ? choice.xvc
                                                     : std::string(XvcScheme) + choice.xvc;
    }
    // Reached only when kind holds a value outside the enum.
    return {};
}
