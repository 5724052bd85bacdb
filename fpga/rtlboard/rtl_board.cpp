#include "fpga/rtlboard/rtl_board.h"

#include <algorithm>

#include "Vrtlboard.h"
#include "verilated.h"

namespace rtlboard {

struct RtlBoard::Model {
    VerilatedContext context;
    Vrtlboard top{&context};
};

RtlBoard::RtlBoard(bool withXcf, int clocksPerTck, bool withBulk)
    : model_(std::make_unique<Model>()), withXcf_(withXcf), withBulk_(withBulk) {
    const int perTck = std::max(clocksPerTck, kMinClocksPerTck);
    clocksAfterRise_ = perTck / 2;
    clocksAfterFall_ = perTck - clocksAfterRise_;
    Vrtlboard& top = model_->top;
    top.clk = 0;
    top.tck = 0;
    top.tms = 1;
    top.tdi = 1;
    top.with_xcf = withXcf ? 1 : 0;
    top.with_bulk = withBulk ? 1 : 0;
    top.eval();
}

RtlBoard::~RtlBoard() {
    model_->top.final();
}

bool RtlBoard::Cycle(bool tms, bool tdi) {
    Vrtlboard& top = model_->top;
    top.tms = tms ? 1 : 0;
    top.tdi = tdi ? 1 : 0;
    top.eval();
    const bool tdo = top.tdo != 0;
    top.tck = 1;
    top.eval();
    RunClocks(static_cast<std::uint64_t>(clocksAfterRise_));
    top.tck = 0;
    top.eval();
    RunClocks(static_cast<std::uint64_t>(clocksAfterFall_));
    return tdo;
}

void RtlBoard::RunClocks(std::uint64_t count) {
    Vrtlboard& top = model_->top;
    for (std::uint64_t i = 0; i < count; ++i) {
        top.clk = 1;
        top.eval();
        top.clk = 0;
        top.eval();
    }
    clocks_ += count;
}

bool RtlBoard::Busy() const {
    return model_->top.busy != 0;
}

}  // namespace rtlboard
