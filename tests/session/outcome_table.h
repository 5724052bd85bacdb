// SPDX-License-Identifier: MIT
// What the start of a run finds on each model of the simulated board.
#pragma once

#include <string>

#include "session/session.h"

struct ModelOutcome {
    const char* model;
    Outcome outcome;
    BoardChain chain;
};

inline constexpr ModelOutcome ModelOutcomes[] = {
    {"xcf", Outcome::Found, BoardChain::FpgaWithXcf},
    {"fpga", Outcome::Found, BoardChain::Fpga},
    {"nobulk", Outcome::Found, BoardChain::FpgaWithXcf},
    {"blank", Outcome::Blank, BoardChain::FpgaWithXcf},
    {"otherdesign", Outcome::OtherDesign, BoardChain::FpgaWithXcf},
    {"empty", Outcome::NothingAnswering, BoardChain::Unknown},
    {"tdo-low", Outcome::NotSupported, BoardChain::Unknown},
    // Faults that show only once transforms run: the start finds the default board.
    {"hang", Outcome::Found, BoardChain::FpgaWithXcf},
    {"unplug", Outcome::Found, BoardChain::FpgaWithXcf},
};

inline const ModelOutcome* ExpectedFor(const std::string& model) {
    for (const ModelOutcome& row : ModelOutcomes) {
        if (model == row.model) return &row;
    }
    return nullptr;
}
