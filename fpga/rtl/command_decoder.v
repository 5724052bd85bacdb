// SPDX-License-Identifier: MIT
// The design-clock side of USER1: takes each updated command word across from the JTAG
// clock domain, keeps the memory select and the 10-bit address counter, and drives the
// host ports of the memories and the start of a transform.
//
// Command word, the highest command bit wins:
//   bit 23  start (ignored while busy); bit 21 set: on the A/D converter at the rate code
//           in bits 0..6, clear: on MEM_INPUT
//   bit 20  set address: memory select in bits 16..17, word address in bits 0..9
//   bit 19  write bits 0..15 at the current address, then advance it
//   bit 18  read: advance the current address
module command_decoder (
    input  wire        clk,
    input  wire [23:0] command,         // JTAG domain, stable while command_toggle is quiet
    input  wire        command_toggle,  // JTAG domain: flips once per updated command
    input  wire        busy,
    output reg         start,           // one cycle
    output reg         start_adc,       // with start: take the samples from the converter
    output reg  [ 6:0] rate_code,
    output reg  [ 1:0] select,
    output reg  [ 9:0] address,
    output reg         write_en,        // one cycle: write write_data at select/address
    output reg  [15:0] write_data
);
    localparam CMD_START = 23, CMD_FROM_ADC = 21, CMD_SET_ADDRESS = 20, CMD_WRITE = 19,
               CMD_READ = 18;

    // Two flip-flops against metastability, a third to see the edge.
    reg [2:0] toggle_sync;
    wire command_valid = toggle_sync[2] ^ toggle_sync[1];

    initial begin
        toggle_sync = 3'b000;
        start = 1'b0;
        start_adc = 1'b0;
        rate_code = 7'd0;
        select = 2'd0;
        address = 10'd0;
        write_en = 1'b0;
        write_data = 16'd0;
    end

    always @(posedge clk) begin
        toggle_sync <= {toggle_sync[1:0], command_toggle};
        start <= 1'b0;
        write_en <= 1'b0;
        // A write stores at the address it was given; the counter moves on after it.
        if (write_en) address <= address + 10'd1;
        if (command_valid) begin
            if (command[CMD_START]) begin
                if (!busy) begin
                    start <= 1'b1;
                    start_adc <= command[CMD_FROM_ADC];
                    rate_code <= command[6:0];
                end
            end else if (command[CMD_SET_ADDRESS]) begin
                select <= command[17:16];
                address <= command[9:0];
            end else if (command[CMD_WRITE]) begin
                write_en <= 1'b1;
                write_data <= command[15:0];
            end else if (command[CMD_READ]) begin
                address <= address + 10'd1;
            end
        end
    end
endmodule
