// SPDX-License-Identifier: MIT
// The FPGA's boundary-scan primitive, for simulation: the FPGA's own TAP (IR 6 bits,
// USER1 000010, USER2 000011) and the USER signals it gives the design.
//   SEL1     high while USER1 is the instruction; SEL2 likewise for USER2
//   DRCK1    TCK while USER1 is loaded and the TAP is in Capture-DR or Shift-DR, else high;
//            DRCK2 likewise for USER2
//   CAPTURE  high in Capture-DR; SHIFT high in Shift-DR (whatever the instruction)
//   UPDATE   high from the falling edge of TCK in Update-DR, for one TCK cycle
//   RESET    high in Test-Logic-Reset
//   TDI      the TDI pin; TDO1 (TDO2) is shifted out on the TDO pin while USER1 (USER2)
//            is loaded, changing on the falling edge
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
    input  wire TDO2
);
    wire tdo_pin;
    jtag_tap_model #(
        .IR_BITS(6),
        .IR_CAPTURE(6'b110001),
        .IDCODE_OPCODE(6'b001001),
        .USER1_OPCODE(6'b000010),
        .HAS_USER1(1),
        .USER2_OPCODE(6'b000011),
        .HAS_USER2(1),
        .IDCODE(32'h01414093)
    ) tap (
        .tck(fft_top_board.tck), .tms(fft_top_board.tms), .tdi(fft_top_board.tdi),
        .tdo(tdo_pin), .test_logic_reset(RESET),
        .user1_sel(SEL1), .user1_drck(DRCK1), .user1_capture(CAPTURE), .user1_shift(SHIFT),
        .user1_update(UPDATE), .user1_tdi(TDI), .user1_tdo(TDO1),
        .user2_sel(SEL2), .user2_drck(DRCK2), .user2_tdo(TDO2)
    );
endmodule
