// The FPGA's boundary-scan primitive, reduced to the USER1 signals the design uses.
// Spartan-3: BSCAN_SPARTAN3. DRCK1 is TCK while USER1 is loaded and the TAP is in
// Capture-DR or Shift-DR, high otherwise; UPDATE is high in Update-DR; TDO1 is the
// serial output the TAP shifts out while USER1 is loaded. The simulated board gives the
// same signals from its own TAP model (fpga/sim/jtag_tap_model.v).
module bscan_user1 (
    output wire sel,
    output wire drck,
    output wire capture,
    output wire shift,
    output wire update,
    output wire tdi,
    input  wire tdo
);
    /* verilator lint_off PINCONNECTEMPTY */
    BSCAN_SPARTAN3 bscan (
        .CAPTURE(capture),
        .DRCK1(drck),
        .DRCK2(),
        .RESET(),
        .SEL1(sel),
        .SEL2(),
        .SHIFT(shift),
        .TDI(tdi),
        .UPDATE(update),
        .TDO1(tdo),
        .TDO2(1'b0)
    );
    /* verilator lint_on PINCONNECTEMPTY */
endmodule
