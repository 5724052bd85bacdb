// SPDX-License-Identifier: MIT
// One block RAM with two independent read/write ports on the same clock. Reads are
// synchronous and return the word as it was before a write in the same cycle
// (READ_FIRST), which is what the RAMB16 gives in that mode. All words are zero at
// power-up, as a configured block RAM is.
module dual_port_ram #(
    parameter ADDR_BITS = 9,
    parameter DATA_BITS = 16
) (
    input  wire                 clk,
    input  wire                 a_we,
    input  wire [ADDR_BITS-1:0] a_addr,
    input  wire [DATA_BITS-1:0] a_wdata,
    output reg  [DATA_BITS-1:0] a_rdata,
    input  wire                 b_we,
    input  wire [ADDR_BITS-1:0] b_addr,
    input  wire [DATA_BITS-1:0] b_wdata,
    output reg  [DATA_BITS-1:0] b_rdata
);
    reg [DATA_BITS-1:0] mem[0:(1<<ADDR_BITS)-1];

    integer i;
    initial begin
        for (i = 0; i < (1 << ADDR_BITS); i = i + 1) mem[i] = {DATA_BITS{1'b0}};
        a_rdata = {DATA_BITS{1'b0}};
        b_rdata = {DATA_BITS{1'b0}};
    end

    always @(posedge clk) begin
        if (a_we) mem[a_addr] <= a_wdata;
        a_rdata <= mem[a_addr];
    end

    always @(posedge clk) begin
        if (b_we) mem[b_addr] <= b_wdata;
        b_rdata <= mem[b_addr];
    end
endmodule
