// SPDX-License-Identifier: MIT
// The transform's working store: 512 complex values of two 18-bit halves, one block RAM
// in its 512 x 36 shape, with one write port and one synchronous read port.
module work_ram (
    input  wire        clk,
    input  wire        we,
    input  wire [ 8:0] waddr,
    input  wire [35:0] wdata,
    input  wire [ 8:0] raddr,
    output reg  [35:0] rdata
);
    reg [35:0] mem[0:511];

    integer i;
    initial begin
        for (i = 0; i < 512; i = i + 1) mem[i] = 36'd0;
        rdata = 36'd0;
    end

    always @(posedge clk) begin
        if (we) mem[waddr] <= wdata;
        rdata <= mem[raddr];
    end
endmodule
