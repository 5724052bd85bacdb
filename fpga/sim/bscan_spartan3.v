// The FPGA's boundary-scan primitive, for simulation: the FPGA's own TAP (IR 6 bits,
// USER1 000010) and the USER1 signals it gives the design.
//   SEL1     high while USER1 is the instruction
//   DRCK1    TCK while USER1 is loaded and the TAP is in Capture-DR or Shift-DR, else high
//   CAPTURE  high in Capture-DR; SHIFT high in Shift-DR (whatever the instruction)
//   UPDATE   high from the falling edge of TCK in Update-DR, for one TCK cycle
//   RESET    high in Test-Logic-Reset
//   TDI      the TDI pin; TDO1 is shifted out on the TDO pin, changing on the falling edge
// USER2 (000011) is not modelled: SEL2 stays low and DRCK2 high, and TDO2 is not used.
//
// The JTAG pins are dedicated, no ports of the primitive: the model takes them from the
// simulated board (fft_top_board) by name, and gives the board its TDO as tdo_pin.
module BSCAN_SPARTAN3 (
    output wire CAPTURE,
    output wire DRCK1,
    output wire DRCK2,
    output wire RESET,
    output wire SEL1,
    output wire SEL2,
    output wire SHIFT,
    output wire TDI,
    output wire UPDATE,
    input  wire TDO1,
    /* verilator lint_off UNUSEDSIGNAL */
    input  wire TDO2
    /* verilator lint_on UNUSEDSIGNAL */
);
    wire tdo_pin;
    jtag_tap_model #(
        .IR_BITS(6),
        .IR_CAPTURE(6'b110001),
        .IDCODE_OPCODE(6'b001001),
        .USER1_OPCODE(6'b000010),
        .HAS_USER1(1),
        .IDCODE(32'h01414093)
    ) tap (
        .tck(fft_top_board.tck), .tms(fft_top_board.tms), .tdi(fft_top_board.tdi),
        .tdo(tdo_pin), .test_logic_reset(RESET),
        .user1_sel(SEL1), .user1_drck(DRCK1), .user1_capture(CAPTURE), .user1_shift(SHIFT),
        .user1_update(UPDATE), .user1_tdi(TDI), .user1_tdo(TDO1)
    );
    assign SEL2 = 1'b0;
    assign DRCK2 = 1'b1;
endmodule
