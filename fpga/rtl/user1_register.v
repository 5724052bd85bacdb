// SPDX-License-Identifier: MIT
// The 24-bit USER1 data register, in the JTAG clock domain of the boundary-scan port.
//
// Capture-DR loads the status word, Shift-DR moves it out on TDO (bit 0 first) while the
// command comes in from TDI, and Update-DR hands the shifted word to the design clock
// domain: it is held in `command` and announced by a toggle of `command_toggle`, which
// the design clock synchronises. The word cannot change again before the next
// Update-DR, at least 27 TCK cycles later, so it is stable whenever the design reads it.
module user1_register (
    input  wire        drck,            // TCK, pulsing only in Capture-DR and Shift-DR of USER1
    input  wire        sel,             // USER1 is the current instruction
    input  wire        capture,
    input  wire        shift,
    input  wire        update,          // high in Update-DR; its rising edge latches
    input  wire        tdi,
    output wire        tdo,
    input  wire [23:0] status,          // from the design clock domain, settled before capture
    output reg  [23:0] command,
    output reg         command_toggle
);
    reg [23:0] shifter;

    initial begin
        shifter = 24'd0;
        command = 24'd0;
        command_toggle = 1'b0;
    end

    always @(posedge drck) begin
        if (sel) begin
            if (capture) shifter <= status;
            else if (shift) shifter <= {tdi, shifter[23:1]};
        end
    end

    // The boundary-scan port reads this on the falling edge of TCK, so TDO holds the
    // register's bit 0 for the whole low half of the next cycle.
    assign tdo = shifter[0];

    always @(posedge update) begin
        if (sel) begin
            command <= shifter;
            command_toggle <= ~command_toggle;
        end
    end
endmodule
