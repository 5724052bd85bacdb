// SPDX-License-Identifier: MIT
// The top of the FPGA design: the FFT design on USER1 and USER2 of the boundary-scan
// port, run from the board's 50 MHz oscillator, with a parallel converter on the A/D pins.
module fft_top (
    input  wire        clk50,
    output wire        adc_convst_n,
    input  wire [15:0] adc_data
);
    wire sel1, drck1, sel2, drck2, capture, shift, update, tdi, tdo1, tdo2;
    bscan_port bscan (
        .sel1(sel1), .drck1(drck1), .sel2(sel2), .drck2(drck2), .capture(capture),
        .shift(shift), .update(update), .tdi(tdi), .tdo1(tdo1), .tdo2(tdo2)
    );

    wire convert, ready;
    wire [15:0] sample;
    /* verilator lint_off PINCONNECTEMPTY */
    fft_core #(
        .CLOCKS_PER_10US(500)
    ) core (
        .clk(clk50),
        .user1_drck(drck1), .user1_sel(sel1), .user1_capture(capture), .user1_shift(shift),
        .user1_update(update), .user1_tdi(tdi), .user1_tdo(tdo1),
        .user2_drck(drck2), .user2_sel(sel2), .user2_tdo(tdo2),
        .adc_convert(convert), .adc_ready(ready), .adc_sample(sample),
        .busy()
    );
    /* verilator lint_on PINCONNECTEMPTY */

    adc_parallel converter (
        .clk(clk50), .convert(convert), .ready(ready), .sample(sample),
        .adc_convst_n(adc_convst_n), .adc_data(adc_data)
    );
endmodule
