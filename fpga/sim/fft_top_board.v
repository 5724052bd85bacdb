// SPDX-License-Identifier: MIT
// The top of the FPGA design (fft_top) on a simulated board: the 50 MHz oscillator, the
// JTAG pins, which reach the boundary-scan primitive's model (bscan_spartan3.v) as they
// reach the FPGA's own TAP, and a parallel converter (parallel_adc_model.v) on the A/D
// pins. The FPGA is alone on the chain.
module fft_top_board (
    input  wire        clk50,
    input  wire        tck,
    input  wire        tms,
    input  wire        tdi,
    output wire        tdo,
    // the converter, for the test
    output wire        adc_busy,
    output wire [31:0] adc_conversions,
    output wire [31:0] adc_violations
);
    wire        convst_n;
    wire [15:0] adc_data;
    fft_top fpga (.clk50(clk50), .adc_convst_n(convst_n), .adc_data(adc_data));

    parallel_adc_model adc (
        .clk(clk50), .convst_n(convst_n), .busy(adc_busy), .data(adc_data),
        .conversions(adc_conversions), .violations(adc_violations)
    );

    assign tdo = fpga.bscan.bscan.tdo_pin;
endmodule
