// SPDX-License-Identifier: MIT
#include "session/board_options.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>

#include "jtag/xvc_cable.h"
#include "session/ftdi_cable_name.h"
#include "sim/sim.h"

std::string DefaultModel() {
    return std::string(sim::DefaultModel);
}

std::string ModelList() {
    std::string list;
    for (const sim::ModelInfo& model : sim::Models()) {
        std::string name = model.name;
        // Short names are padded to 14 so the descriptions line up; a longer name stays whole and
        // pushes its description right.
        name.resize(std::max<std::size_t>(name.size(), 14), ' ');
        list += "  " + name + "  " + model.description + "\n";
    }
    return list;
}

bool IsModel(const std::string& name) {
    // Asks the simulation itself, which also takes parameterised names.
    sim::InstantClock clock;
    return sim::MakeBoard(name, clock) != nullptr;
}

std::string UnknownModelText(const std::string& name) {
    return "unknown board model '" + name + "'; the models are:\n" + ModelList();
}

bool ParseCableOption(const std::string& value, BoardDescription& board, std::string& error) {
    FtdiCableName name;
    std::string why;
    // The FTDI form is tried first. A malformed FTDI name is an error on its own, and only a value
    // that is not FTDI at all falls through to XVC.
    switch (ParseFtdiCableName(value, name, why)) {
        case FtdiNameParse::Parsed:
            board.ftdi = value;
            // Clearing the XVC fields makes the last --cable given win, since HoldsCable looks at
            // both.
            board.xvcHost.clear();
            board.xvcPort = 0;
            return true;
        case FtdiNameParse::Malformed:
            error = "--cable '" + value + "': " + why + "; an FTDI cable is named " +
                    std::string(FtdiCableSyntax);
            return false;
        case FtdiNameParse::NotFtdi:
            break;
    }
    if (ParseXvcAddress(value, board.xvcHost, board.xvcPort)) {
        // The FTDI name is cleared so that only the XVC cable remains named.
        board.ftdi.clear();
        return true;
    }
    error = "--cable takes xvc://HOST[:PORT] or " + std::string(FtdiCableSyntax) + ", not '" +
            value + "'";
    return false;
}

namespace {

// A port address written in hex with its 0x, as the port group and the data sheets show it.
bool ParseHexAddress(const std::string& value, unsigned& address) {
    const bool hex = value.starts_with("0x") || value.starts_with("0X");
    const std::string_view digits = std::string_view(value).substr(hex ? 2 : 0);
    const auto [end, failure] =
        std::from_chars(digits.data(), digits.data() + digits.size(), address, 16);
    // Without its 0x a value is refused even though its digits parse: "378" fails. "0x" alone
    // leaves no digits, and "0x37G" stops before its end; both are refused.
    return hex && !digits.empty() && failure == std::errc() && end == digits.data() + digits.size();
}

}  // namespace

bool ParsePortOption(const std::string& value, BoardDescription& board, std::string& error) {
    unsigned base = 0;
    if (!ParseHexAddress(value, base) ||
        std::find(std::begin(PortBases), std::end(PortBases), base) == std::end(PortBases)) {
        error = "--port takes 0x378, 0x278 or 0x3BC, not '" + value + "'";
        return false;
    }
    // Every value in PortBases fits in 16 bits, so the cast keeps it whole.
    board.base = static_cast<std::uint16_t>(base);
    return true;
}

bool ParsePortBaseOption(const std::string& value, BoardDescription& board, std::string& error) {
    // The data, status and control registers sit at base, base + 1 and base + 2, all
    // within the 64 KiB I/O space; base 0 is no card's.
    unsigned base = 0;
    // 0xFFFD keeps base + 2 at 0xFFFF; 0xFFFE would put the control register past the I/O space.
    if (!ParseHexAddress(value, base) || base == 0 || base > 0xFFFD) {
        error = "--port-base takes the card's base in hex, 0x1 to 0xFFFD (e.g. 0xD010), not '" +
                value + "'";
        return false;
    }
    board.portBase = static_cast<std::uint16_t>(base);
    return true;
}

std::string BoardOptionsConflict(const BoardDescription& board) {
    // The checks return the first match in this order, so --simulate with --cable reports only
    // this pair.
    if (board.HoldsCable() && board.simulate)
        return "--simulate puts a board on the printer port; it does not go with --cable "
               "(serve a simulated board with lamero-simboard --xvc instead)";
    // Both --cable and --simulate together were caught above, so at most one is set here, and
    // HoldsCable picks which one to name.
    if (!board.parport.empty() && (board.HoldsCable() || board.simulate))
        return "--parport names a printer port; it does not go with " +
               std::string(board.HoldsCable() ? "--cable" : "--simulate");
    if (board.portBase != 0 && (board.HoldsCable() || board.simulate))
        return "--port-base names a printer port; it does not go with " +
               std::string(board.HoldsCable() ? "--cable" : "--simulate");
    // An empty string means no conflict.
    return {};
}
