// What a board description puts in place for the life of a program (or a test): the
// simulated board on the printer port, and the ppdev device to claim at every start.
#pragma once

#include <memory>

#include "session/board_description.h"
#include "sim/sim.h"

class BoardAttachment {
  public:
    // clock: the simulated board's time. The board keeps its state as long as this
    // object lives, as a powered board does between runs.
    BoardAttachment(const BoardDescription& board, sim::Clock& clock);
    // Takes the simulated board off the port again.
    ~BoardAttachment();
    BoardAttachment(const BoardAttachment&) = delete;
    BoardAttachment& operator=(const BoardAttachment&) = delete;

  private:
    std::unique_ptr<sim::Board> board_;
};
