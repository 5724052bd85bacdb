// SPDX-License-Identifier: MIT
// The simulated board around the design: cable TDI -> XCF -> FPGA -> cable TDO (the
// FPGA nearest TDO), the FPGA configured (DONE high) with the FFT design, and the
// converter. Without the flash (with_xcf low) the cable drives the FPGA directly. With
// with_bulk low the design's USER2 register is left out, as in a design without it:
// USER2 then shifts out zeros.
//
// The design clock of this board is 5 MHz (50 clocks per 10 us), a tenth of the real
// board's 50 MHz: Verilator runs about 13 million design clocks a second, and an A/D
// frame at 1 kHz then takes 2.56 million of them instead of 25.6 million. Nothing in
// the design depends on the clock's rate but the sampling timer, whose count this sets.
module rtlboard_top (
    input  wire clk,      // the design clock
    input  wire with_xcf,
    input  wire with_bulk,
    input  wire tck,
    input  wire tms,
    input  wire tdi,
    output wire tdo,
    output wire busy      // for measurements: the design's busy flag
);
    wire xcf_tdo;
    /* verilator lint_off PINCONNECTEMPTY */
    jtag_tap_model #(
        .IR_BITS(8),
        .IR_CAPTURE(8'b00000001),
        .IDCODE_OPCODE(8'b11111110),
        .USER1_OPCODE(8'b00000000),
        .HAS_USER1(0),
        .IDCODE(32'h05045093)
    ) xcf (
        .tck(tck), .tms(tms), .tdi(tdi), .tdo(xcf_tdo), .test_logic_reset(),
        .user1_sel(), .user1_drck(), .user1_capture(), .user1_shift(), .user1_update(),
        .user1_tdi(), .user1_tdo(1'b0), .user2_sel(), .user2_drck(), .user2_tdo(1'b0)
    );
    /* verilator lint_on PINCONNECTEMPTY */

    wire sel, drck, capture, shift, update, user1_tdi, user1_tdo;
    wire sel2, drck2, user2_tdo;
    // Capture-IR reads DONE (high: configured), INIT (high), then 0 0 0 1.
    /* verilator lint_off PINCONNECTEMPTY */
    jtag_tap_model #(
        .IR_BITS(6),
        .IR_CAPTURE(6'b110001),
        .IDCODE_OPCODE(6'b001001),
        .USER1_OPCODE(6'b000010),
        .HAS_USER1(1),
        .USER2_OPCODE(6'b000011),
        .HAS_USER2(1),
        .IDCODE(32'h01414093)
    ) fpga (
        .tck(tck), .tms(tms), .tdi(with_xcf ? xcf_tdo : tdi), .tdo(tdo), .test_logic_reset(),
        .user1_sel(sel), .user1_drck(drck), .user1_capture(capture), .user1_shift(shift),
        .user1_update(update), .user1_tdi(user1_tdi), .user1_tdo(user1_tdo),
        .user2_sel(sel2), .user2_drck(drck2), .user2_tdo(with_bulk && user2_tdo)
    );
    /* verilator lint_on PINCONNECTEMPTY */

    wire convert, ready;
    wire [15:0] sample;
    fft_core #(
        .CLOCKS_PER_10US(50)
    ) core (
        .clk(clk),
        .user1_drck(drck), .user1_sel(sel), .user1_capture(capture), .user1_shift(shift),
        .user1_update(update), .user1_tdi(user1_tdi), .user1_tdo(user1_tdo),
        .user2_drck(with_bulk ? drck2 : 1'b1), .user2_sel(sel2 && with_bulk),
        .user2_tdo(user2_tdo),
        .adc_convert(convert), .adc_ready(ready), .adc_sample(sample),
        .busy(busy)
    );

    adc_model adc (.clk(clk), .convert(convert), .ready(ready), .sample(sample));
endmodule
