// SPDX-License-Identifier: MIT
// The cable dialog: the printer port, an attached FTDI device or an XVC address, kept in
// the user's settings.
#include "core/window_core.h"
#include "session/board_options.h"

// Parses text into a copy of Board with every cable field cleared, so nothing from the previous
// cable carries over. Board is replaced only on success. Empty text means the printer port at the
// port group's base. error may be null.
bool WindowCore::UseCableText(const std::string& text, std::string* error) {
    BoardDescription board = Board;
    board.xvcHost.clear();
    board.xvcPort = 0;
    board.ftdi.clear();
    board.portBase = 0;
    std::string why;
    // Text starting with "0x" or "0X" is read as a port base only where bases are taken; any other
    // text is parsed as a --cable value.
    const bool portBase = TakesPortBase && (text.starts_with("0x") || text.starts_with("0X"));
    if (!text.empty() &&
        !(portBase ? ParsePortBaseOption(text, board, why) : ParseCableOption(text, board, why))) {
        if (error != nullptr) *error = why;
        return false;
    }
    Board = board;
    return true;
}

void WindowCore::CableChosen() {
    // No cable change while a run or a configuration has the board open.
    if (Running || Configuring) return;
    const CableDialog dialog = MakeCableDialog(Board);
    CableChoice choice{dialog.kind, dialog.device, dialog.xvc, dialog.portBase};
    if (!window_.ChooseCable(dialog, choice)) return;
    const std::string text = CableText(dialog, choice);
    std::string error;
    if (!UseCableText(text, &error)) {
        window_.MessageBox(Fill(Japanese(Text::CableInvalid), error), Japanese(Text::ErrorCaption));
        return;
    }
    // Written only after the text parsed, so the stored setting is one UseCableText accepted.
    if (CableSettings != nullptr) CableSettings->Write(CableSettingKey, text);
    SetGroupEnabled(Group::Port, Board.UsesPortGroup());
    SetPanel(2, Board.HoldsCable()
                    ? std::string(Japanese(Text::CableCaption)) + ": " + HeldCableName(Board)
                    : std::string(Japanese(Text::PortGroup)));
}
