// SPDX-License-Identifier: MIT
// A parallel-output A/D converter on the simulated board, to the timing a converter of
// this kind gives: the falling edge of CONVST takes the sample and starts a conversion;
// BUSY is high for the conversion time; the data pins hold the previous result until
// BUSY falls and the new one from then on. A CONVST low pulse shorter than the minimum,
// or a CONVST while BUSY is high, counts as a timing violation.
//
// Time is counted in the board's clocks; the sample comes from the simulated board's
// analog input at the clock of the falling edge.
module parallel_adc_model #(
    parameter [15:0] CONVERSION_CLOCKS = 175,  // 3.5 us at 50 MHz
    parameter [15:0] MIN_CONVST_LOW_CLOCKS = 2  // 40 ns at 50 MHz
) (
    input  wire        clk,
    input  wire        convst_n,
    output reg         busy,
    output reg  [15:0] data,
    output reg  [31:0] conversions,
    output reg  [31:0] violations
);
    import "DPI-C" function shortint fft_top_board_convert(input longint clock);

    reg [63:0] clock;
    reg        convst_seen;
    reg [15:0] low_clocks;
    reg [15:0] busy_clocks;
    reg [15:0] result;

    initial begin
        clock = 64'd0;
        convst_seen = 1'b1;
        low_clocks = 16'd0;
        busy_clocks = 16'd0;
        result = 16'd0;
        busy = 1'b0;
        data = 16'd0;
        conversions = 32'd0;
        violations = 32'd0;
    end

    always @(posedge clk) begin
        clock <= clock + 64'd1;
        convst_seen <= convst_n;
        if (!convst_n) low_clocks <= low_clocks + 16'd1;
        else low_clocks <= 16'd0;
        if (convst_n && !convst_seen && low_clocks < MIN_CONVST_LOW_CLOCKS)
            violations <= violations + 32'd1;
        if (!convst_n && convst_seen) begin
            if (busy) begin
                violations <= violations + 32'd1;
            end else begin
                result <= fft_top_board_convert(clock);
                conversions <= conversions + 32'd1;
                busy <= 1'b1;
                busy_clocks <= 16'd0;
            end
        end else if (busy) begin
            busy_clocks <= busy_clocks + 16'd1;
            if (busy_clocks == CONVERSION_CLOCKS - 16'd2) begin
                busy <= 1'b0;
                data <= result;
            end
        end
    end
endmodule
