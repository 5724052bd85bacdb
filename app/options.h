// The command line: with no options the program runs as on hardware.
//   --simulate[=MODEL]  attach the simulated board (default model first in the list)
//   --trace             echo every port access on standard output
//   --help, --version
#pragma once

#include <QString>
#include <QStringList>

struct CommandLine {
    bool simulate = false;
    QString model;  // the simulated board's model when simulate is set
    bool trace = false;
};

enum class CommandLineOutcome {
    Run,    // start the program with the options parsed
    Exit,   // help or version asked for: print the text on standard output, exit 0
    Error,  // print the text on standard error, exit 2
};

// arguments[0] is the program name.
CommandLineOutcome ParseCommandLine(const QStringList& arguments, CommandLine& options,
                                    QString& text);
