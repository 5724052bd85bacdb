// SPDX-License-Identifier: MIT
// What a board description puts in place for the life of a program (or a test): the
// simulated board on the printer port, and the ppdev device to claim at every start.
#pragma once

#include <memory>

#include "session/board_description.h"
#include "sim/sim.h"

// The simulated board's time: the real one in a program, a stepped one in tests.
using SimulatedClock = sim::Clock;
using RealSimulatedClock = sim::RealClock;

class BoardAttachment {
  public:
    // clock: the simulated board's time. The board keeps its state as long as this
    // object lives, as a powered board does between runs.
    BoardAttachment(const BoardDescription& board, SimulatedClock& clock);
    // Takes the simulated board off the port again.
    ~BoardAttachment();
    BoardAttachment(const BoardAttachment&) = delete;
    BoardAttachment& operator=(const BoardAttachment&) = delete;

  private:
    std::unique_ptr<sim::Board> board_;
};

// A window's start-up from its command line, for the life of the program: the board
// attached on the real clock (powered for the whole process, as a real one would be),
// and with trace every port access echoed on standard output.
class ProgramBoard {
  public:
    ProgramBoard(const BoardDescription& board, bool trace);
    ~ProgramBoard();
    ProgramBoard(const ProgramBoard&) = delete;
    ProgramBoard& operator=(const ProgramBoard&) = delete;

  private:
    RealSimulatedClock clock_;
    BoardAttachment attachment_;
};
