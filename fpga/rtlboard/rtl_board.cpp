// SPDX-License-Identifier: MIT
#include "fpga/rtlboard/rtl_board.h"

#include <algorithm>

#include "Vrtlboard.h"
#include "verilated.h"

namespace rtlboard {

// Holds the Verilator context and the top module built on it; the context is declared first, so it
// is constructed before top takes its address and destroyed after top.
struct RtlBoard::Model {
    VerilatedContext context;
    Vrtlboard top{&context};
};

namespace {

// The C++ chain beside the Verilog answers everything but the design's own registers,
// so it carries no bulk register of its own.
sim::BoardConfig ChainConfig(bool withXcf, bool blank) {
    sim::BoardConfig c;
    c.withXcf = withXcf;
    c.configured = !blank;
    c.bulk = false;
    return c;
}

// The FPGA instruction values that Cycle compares with the chain's current instruction to decide
// whether the Verilog design drives TDO.
constexpr std::uint32_t kUser1 = 0x02;
constexpr std::uint32_t kUser2 = 0x03;

}  // namespace

RtlBoard::RtlBoard(bool withXcf, int clocksPerTck, bool blank, bool withBulk)
    : chain_(chainClock_, 0x378, ChainConfig(withXcf, blank)),
      pins_(chain_, 0x378),
      starts_(chain_.Fpga().Starts()),
      withXcf_(withXcf),
      withBulk_(withBulk) {
    // The TCK cycle's design clocks are split between the two edges. For example, 5 gives 2 after
    // the rise and 3 after the fall, and 1 is raised to 3, giving 1 and 2.
    const int perTck = std::max(clocksPerTck, kMinClocksPerTck);
    clocksAfterRise_ = perTck / 2;
    clocksAfterFall_ = perTck - clocksAfterRise_;
    MakeModel();
}

void RtlBoard::MakeModel() {
    // The old model is finalised before it is replaced, so a rebuild after a new design start
    // finishes the previous model first.
    if (model_) model_->top.final();
    model_ = std::make_unique<Model>();
    Vrtlboard& top = model_->top;
    top.clk = 0;
    top.tck = 0;
    top.tms = 1;
    top.tdi = 1;
    top.with_xcf = withXcf_ ? 1 : 0;
    top.with_bulk = withBulk_ ? 1 : 0;
    top.eval();
}

RtlBoard::~RtlBoard() {
    model_->top.final();
}

bool RtlBoard::Cycle(bool tms, bool tdi) {
    const sim::TapDevice& fpga = chain_.Chain().back();
    // Decided before pins_.Cycle advances the C++ chain, so it reflects the state in which this
    // cycle's TDO bit is shifted out.
    const bool fromRtl = fpga.State() == sim::TapState::ShiftDr &&
                         (fpga.Instruction() == kUser1 || fpga.Instruction() == kUser2) &&
                         chain_.Fpga().Kind() == sim::DesignKind::Fft;
    // Both chains are clocked on every cycle, so the Verilog TAP follows the same TMS and TDI as
    // the C++ one.
    const bool chainTdo = pins_.Cycle(tms, tdi);
    const bool rtlTdo = RtlCycle(tms, tdi);
    // A changed start count means the FPGA loaded the design again. The rebuilt model is walked by
    // five TMS-high clocks to Test-Logic-Reset and one TMS-low clock to Run-Test/Idle. This cycle
    // still returns the old model's TDO.
    if (chain_.Fpga().Starts() != starts_) {
        starts_ = chain_.Fpga().Starts();
        MakeModel();
        for (int i = 0; i < 5; ++i) RtlCycle(true, true);
        RtlCycle(false, true);
    }
    return fromRtl ? rtlTdo : chainTdo;
}

bool RtlBoard::RtlCycle(bool tms, bool tdi) {
    Vrtlboard& top = model_->top;
    top.tms = tms ? 1 : 0;
    top.tdi = tdi ? 1 : 0;
    top.eval();
    // TDO is read after TMS and TDI settle with TCK low, before the rising edge.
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
    // Counts every design clock, including those run inside RtlCycle.
    clocks_ += count;
}

bool RtlBoard::Busy() const {
    return model_->top.busy != 0;
}

}  // namespace rtlboard
