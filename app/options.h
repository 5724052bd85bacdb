// The command line: with no options the program runs as on hardware.
//   --simulate[=MODEL]  attach the simulated board (default model first in the list)
//   --cable xvc://HOST[:PORT]  reach the board through an XVC network cable
//   --trace             echo every port access (or XVC message) on standard output
//   --parport DEVICE    Linux: claim this ppdev device (/dev/parportN) at every Start
//   --help, --version
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

#include "session/board_description.h"

struct CommandLine {
    bool simulate = false;
    QString model;  // the simulated board's model when simulate is set
    bool trace = false;
    std::string xvcHost;  // set when --cable names an XVC cable
    std::uint16_t xvcPort = 0;
    QString parport;  // the ppdev device to claim, or empty for the one at the chosen base
};

enum class CommandLineOutcome {
    Run,    // start the program with the options parsed
    Exit,   // help or version asked for: print the text on standard output, exit 0
    Error,  // print the text on standard error, exit 2
};

// arguments[0] is the program name.
CommandLineOutcome ParseCommandLine(const QStringList& arguments, CommandLine& options,
                                    QString& text);

// The board the options name (the printer port's base is the port group's to choose).
BoardDescription BoardOf(const CommandLine& options);
