// SPDX-License-Identifier: MIT
// The A/D frame: 512 samples at fs = 100 kHz / (rate code + 1), taken through the
// converter port and stored in MEM_INPUT as a host would write a frame: time sample i
// at complex index BitReverse(i), the imaginary word 0.
//
// Sample i is taken i * (code + 1) * 10 us after the start, counted in design clocks.
// The converter port is two signals each way: `convert` asks for a sample at this
// instant, `ready` comes back with `sample` some cycles later, before the next convert.
module adc_sequencer #(
    parameter [15:0] CLOCKS_PER_10US = 500  // 50 MHz design clock
) (
    input  wire        clk,
    input  wire        start,       // one cycle: begin a frame
    input  wire [ 6:0] rate_code,
    output reg         convert,     // to the converter: sample now
    input  wire        ready,       // from the converter: `sample` holds the new word
    input  wire [15:0] sample,
    output reg         in_we,       // MEM_INPUT: (sample, 0) at complex index in_addr
    output reg  [ 8:0] in_addr,
    output reg  [15:0] in_re,
    output reg         frame_done   // one cycle: the 512th sample is stored
);
    reg                     sampling;   // sample instants still to come
    reg                     storing;    // samples still to arrive
    reg [15:0]              prescale;   // design clocks within the current 10 us
    reg [6:0]               code;
    reg [6:0]               ticks;      // 10 us ticks since the last sample instant
    reg [9:0]               asked;      // samples asked for
    reg [8:0]               stored;     // samples stored

    initial begin
        sampling = 1'b0;
        storing = 1'b0;
        convert = 1'b0;
        in_we = 1'b0;
        frame_done = 1'b0;
    end

    wire tick = prescale == CLOCKS_PER_10US - 16'd1;

    always @(posedge clk) begin
        convert <= 1'b0;
        in_we <= 1'b0;
        frame_done <= 1'b0;
        if (start) begin
            // The first sample is taken at once.
            sampling <= 1'b1;
            storing <= 1'b1;
            code <= rate_code;
            prescale <= 16'd0;
            ticks <= 7'd0;
            asked <= 10'd1;
            stored <= 9'd0;
            convert <= 1'b1;
        end else if (sampling) begin
            prescale <= tick ? 16'd0 : prescale + 16'd1;
            if (tick) begin
                if (ticks == code) begin
                    ticks <= 7'd0;
                    convert <= 1'b1;
                    asked <= asked + 10'd1;
                    if (asked == 10'd511) sampling <= 1'b0;
                end else begin
                    ticks <= ticks + 7'd1;
                end
            end
        end
        if (storing && ready) begin
            in_we <= 1'b1;
            in_addr <= {stored[0], stored[1], stored[2], stored[3], stored[4], stored[5],
                        stored[6], stored[7], stored[8]};
            in_re <= sample;
            stored <= stored + 9'd1;
            if (stored == 9'd511) begin
                storing <= 1'b0;
                frame_done <= 1'b1;
            end
        end
    end
endmodule
