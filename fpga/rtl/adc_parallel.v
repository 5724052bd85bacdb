// SPDX-License-Identifier: MIT
// A converter with a conversion-start pin and a parallel 16-bit output, behind the
// design's converter port: `convert` pulses CONVST low for a few clocks, and the word on
// the data pins is taken once the conversion time has passed. Another converter (a
// serial one, say) is another module with the same convert/ready/sample side.
module adc_parallel #(
    parameter [15:0] CONVST_CLOCKS = 4,       // CONVST low time: 80 ns at 50 MHz
    parameter [15:0] CONVERSION_CLOCKS = 200  // CONVST to valid data: 4 us at 50 MHz
) (
    input  wire        clk,
    input  wire        convert,
    output reg         ready,
    output reg  [15:0] sample,
    output reg         adc_convst_n,
    input  wire [15:0] adc_data        // two's complement
);
    reg [15:0] count;
    reg        converting;

    initial begin
        ready = 1'b0;
        sample = 16'd0;
        adc_convst_n = 1'b1;
        count = 16'd0;
        converting = 1'b0;
    end

    always @(posedge clk) begin
        ready <= 1'b0;
        if (convert) begin
            converting <= 1'b1;
            count <= 16'd0;
            adc_convst_n <= 1'b0;
        end else if (converting) begin
            count <= count + 16'd1;
            if (count == CONVST_CLOCKS - 16'd1) adc_convst_n <= 1'b1;
            if (count == CONVERSION_CLOCKS - 16'd1) begin
                converting <= 1'b0;
                sample <= adc_data;
                ready <= 1'b1;
            end
        end
    end
endmodule
