// SPDX-License-Identifier: MIT
// Which board a run reaches, as the command lines name it: the printer port at a base
// (a ppdev device on Linux, a card at any base on Windows), the simulated board, an XVC
// network cable or an FTDI USB cable.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

// The printer port's classic bases, in the order of the window's port group.
inline constexpr std::uint16_t PortBases[3] = {0x378, 0x278, 0x3BC};
// Where the simulated board sits: the first classic base.
inline constexpr std::uint16_t SimulatedBoardBase = PortBases[0];

struct BoardDescription {
    bool simulate = false;
    std::string model;    // the simulated board's model when simulate is set
    std::string xvcHost;  // set for an XVC cable
    std::uint16_t xvcPort = 0;
    std::string parport;                // Linux: the ppdev device to claim at every start
    std::uint16_t base = PortBases[0];  // the printer port's base
    // Windows: a printer-port card's base (a PCI or PCIe card sits anywhere) taken at every
    // start in place of base; 0 when none was named.
    std::uint16_t portBase = 0;
    std::string ftdi;  // set for an FTDI cable: its name as --cable takes it

    bool UsesXvc() const { return !xvcHost.empty(); }
    bool UsesFtdi() const { return !ftdi.empty(); }
    // A cable held for the length of a run, network or USB: no printer port to choose.
    bool HoldsCable() const { return UsesXvc() || UsesFtdi(); }
    // The base a start opens.
    std::uint16_t BaseToOpen() const { return portBase != 0 ? portBase : base; }
    // Whether the window's port group chooses the base: not with a network or USB cable nor
    // with a card's base named.
    bool UsesPortGroup() const { return !HoldsCable() && portBase == 0; }
};

// The board behind the XVC cable served at host:port.
inline BoardDescription XvcBoard(std::string host, std::uint16_t port) {
    BoardDescription board;
    board.xvcHost = std::move(host);
    board.xvcPort = port;
    return board;
}
