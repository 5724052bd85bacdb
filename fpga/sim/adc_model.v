// SPDX-License-Identifier: MIT
// The converter on the simulated board: on each convert it asks the board model for the
// analog input at that instant, counted in design clocks, and answers one clock later.
module adc_model (
    input  wire        clk,
    input  wire        convert,
    output reg         ready,
    output reg  [15:0] sample
);
    import "DPI-C" function shortint rtlboard_convert(input longint design_clock);

    reg [63:0] design_clock;
    initial begin
        design_clock = 64'd0;
        ready = 1'b0;
        sample = 16'd0;
    end

    always @(posedge clk) begin
        design_clock <= design_clock + 64'd1;
        ready <= convert;
        if (convert) sample <= rtlboard_convert(design_clock);
    end
endmodule
