// SPDX-License-Identifier: MIT
// lamero-simboard's board between the server and the model: it power-cycles the board
// when asked (SIGUSR1) and keeps the flash's contents in a file (--flash FILE).
#pragma once

#include <csignal>
#include <string>

#include "sim/port_board.h"
#include "sim/sim.h"

namespace simboard {

class PowerBoard final : public sim::Board {
  public:
    // board must outlive this. A request set by a signal handler is carried out at the
    // next port access, before it, as if the power had gone off and on meanwhile.
    PowerBoard(sim::PortBoard& board, volatile std::sig_atomic_t& powerCycleRequest)
        : board_(board), request_(powerCycleRequest) {}

    // Reads the flash's contents from path when the file exists (a missing file is an
    // erased flash) and writes them back there whenever a programming session changed
    // them; the FPGA then powers up from it. False with the reason in error when the board
    // has no flash, or path is not a regular file of at most the flash's size, or no file
    // can be saved there.
    bool KeepFlashIn(const std::string& path, std::string& error);

    std::uint8_t Read(std::uint16_t port) override {
        Poll();
        return board_.Read(port);
    }
    void Write(std::uint16_t port, std::uint8_t value) override {
        Poll();
        board_.Write(port, value);
    }
    void PassTime(std::int64_t ns) override { board_.PassTime(ns); }

  private:
    void Poll() {
        if (request_ != 0) {
            request_ = 0;
            board_.PowerCycle();
        }
    }
    void Save();

    sim::PortBoard& board_;
    volatile std::sig_atomic_t& request_;
    std::string path_;
};

}  // namespace simboard
