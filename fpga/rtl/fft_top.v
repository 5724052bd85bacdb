// The top of the FPGA design: the FFT design on USER1 of the boundary-scan port, run
// from the board's 50 MHz oscillator, with a parallel converter on the A/D pins.
module fft_top (
    input  wire        clk50,
    output wire        adc_convst_n,
    input  wire [15:0] adc_data
);
    wire sel, drck, capture, shift, update, tdi, tdo;
    bscan_user1 bscan (
        .sel(sel), .drck(drck), .capture(capture), .shift(shift), .update(update),
        .tdi(tdi), .tdo(tdo)
    );

    wire convert, ready;
    wire [15:0] sample;
    /* verilator lint_off PINCONNECTEMPTY */
    fft_core #(
        .CLOCKS_PER_10US(500)
    ) core (
        .clk(clk50),
        .user1_drck(drck), .user1_sel(sel), .user1_capture(capture), .user1_shift(shift),
        .user1_update(update), .user1_tdi(tdi), .user1_tdo(tdo),
        .adc_convert(convert), .adc_ready(ready), .adc_sample(sample),
        .busy()
    );
    /* verilator lint_on PINCONNECTEMPTY */

    adc_parallel converter (
        .clk(clk50), .convert(convert), .ready(ready), .sample(sample),
        .adc_convst_n(adc_convst_n), .adc_data(adc_data)
    );
endmodule
