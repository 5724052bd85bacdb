// SPDX-License-Identifier: MIT
// The FPGA's boundary-scan primitive, reduced to the USER1 and USER2 signals the design
// uses. Spartan-3: BSCAN_SPARTAN3. DRCK1 is TCK while USER1 is loaded and the TAP is in
// Capture-DR or Shift-DR, high otherwise (DRCK2 likewise for USER2); UPDATE is high in
// Update-DR; CAPTURE, SHIFT, UPDATE and TDI serve both; TDO1 (TDO2) is the serial output
// the TAP shifts out while USER1 (USER2) is loaded. The simulated board gives the same
// signals from its own TAP model (fpga/sim/jtag_tap_model.v).
module bscan_port (
    output wire sel1,
    output wire drck1,
    output wire sel2,
    output wire drck2,
    output wire capture,
    output wire shift,
    output wire update,
    output wire tdi,
    input  wire tdo1,
    input  wire tdo2
);
    /* verilator lint_off PINCONNECTEMPTY */
    BSCAN_SPARTAN3 bscan (
        .CAPTURE(capture),
        .DRCK1(drck1),
        .DRCK2(drck2),
        .RESET(),
        .SEL1(sel1),
        .SEL2(sel2),
        .SHIFT(shift),
        .TDI(tdi),
        .UPDATE(update),
        .TDO1(tdo1),
        .TDO2(tdo2)
    );
    /* verilator lint_on PINCONNECTEMPTY */
endmodule
