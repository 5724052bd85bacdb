// SPDX-License-Identifier: MIT
// The FFT design's Verilog, run by Verilator on a simulated board: the JTAG chain (XCF
// flash with an 8-bit IR, the configured FPGA with a 6-bit IR, DONE high), the design
// behind USER1 and USER2 and the converter fed with the simulated board's analog input.
//
// Configuration is sim/'s: the C++ chain (sim::PortBoard, with the FPGA's configuration
// logic and the flash's programming) runs beside the Verilog one on the same TMS and
// TDI, and answers on TDO except while the FPGA, configured with the FFT design, shifts
// USER1: then the Verilog design answers. Each start of the FFT design (a valid load,
// from JTAG or the flash) makes the Verilog model anew, memories cleared, its TAP
// brought to Run-Test/Idle (where the start-up ends, or which moves as Update-IR does).
//
// Time is counted in design clocks and advances only when the board is clocked: a set
// number of design clocks per TCK cycle, or RunClocks(). The simulated design clock is
// 5 MHz (the FPGA's is 50 MHz), so that A/D frames at the low rates take a fraction of a
// second of Verilator time.
#pragma once

#include <cstdint>
#include <memory>

#include "sim/port_board.h"
#include "sim/server/jtag_target.h"
#include "sim/server/port_pins.h"

namespace rtlboard {

inline constexpr std::int64_t kNsPerDesignClock = 200;
inline constexpr std::uint32_t kXcfIdcode = 0x05045093u;
inline constexpr std::uint32_t kFpgaIdcode = 0x01414093u;

// The design needs about six design clocks between an Update-DR and the next Capture-DR,
// which come at least 2.5 TCK cycles apart, so TCK may run at up to a third of the
// design clock.
inline constexpr int kMinClocksPerTck = 3;
inline constexpr int kDefaultClocksPerTck = 4;

class RtlBoard final : public simboard::JtagTarget {
  public:
    // clocksPerTck below kMinClocksPerTck is raised to it. blank: the FPGA starts
    // unconfigured (DONE low) and comes alive after a valid load. withBulk false leaves
    // the design's USER2 bulk register out: USER2 then shifts out zeros.
    explicit RtlBoard(bool withXcf = true, int clocksPerTck = kDefaultClocksPerTck,
                      bool blank = false, bool withBulk = true);
    ~RtlBoard();
    RtlBoard(const RtlBoard&) = delete;
    RtlBoard& operator=(const RtlBoard&) = delete;

    // One TCK cycle: TMS and TDI set with TCK low, TDO sampled before the rising edge and
    // returned, then the rising and falling edges, each followed by half of the design
    // clocks of the cycle.
    bool Cycle(bool tms, bool tdi) override;

    // Runs the design clock alone, TCK held low.
    void RunClocks(std::uint64_t count);

    std::uint64_t Clocks() const { return clocks_; }
    bool WithXcf() const { return withXcf_; }
    bool WithBulk() const { return withBulk_; }
    // The design's busy flag, straight from the design (no scan).
    bool Busy() const;
    // The C++ chain: configuration state, flash, power cycle.
    sim::PortBoard& Chain() { return chain_; }

  private:
    struct Model;
    void MakeModel();
    bool RtlCycle(bool tms, bool tdi);

    sim::InstantClock chainClock_;
    sim::PortBoard chain_;
    simboard::PortPins pins_;
    std::uint64_t starts_ = 0;
    std::unique_ptr<Model> model_;
    bool withXcf_;
    bool withBulk_;
    int clocksAfterRise_;
    int clocksAfterFall_;
    std::uint64_t clocks_ = 0;
};

}  // namespace rtlboard
