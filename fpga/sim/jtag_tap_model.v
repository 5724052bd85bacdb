// SPDX-License-Identifier: MIT
// One device's JTAG TAP, for simulation: the sixteen states, the instruction register,
// IDCODE and BYPASS, and for the FPGA the USER1 and USER2 signals that its boundary-scan
// primitive gives the design (the design's registers themselves are the design's own).
//
// TMS and TDI are sampled on the rising edge of TCK. TDO changes on the falling edge,
// so it is stable while TCK is low; outside Shift-IR and Shift-DR the device does not
// drive it and the board's pull-up reads 1. Update-IR loads the instruction on the
// falling edge; Test-Logic-Reset selects IDCODE.
module jtag_tap_model #(
    parameter IR_BITS = 6,
    parameter [IR_BITS-1:0] IR_CAPTURE = 6'b110001,
    parameter [IR_BITS-1:0] IDCODE_OPCODE = 6'b001001,
    parameter [IR_BITS-1:0] USER1_OPCODE = 6'b000010,
    parameter HAS_USER1 = 1,
    parameter [IR_BITS-1:0] USER2_OPCODE = {{(IR_BITS - 2){1'b0}}, 2'b11},
    parameter HAS_USER2 = 0,
    parameter [31:0] IDCODE = 32'h01414093
) (
    input  wire tck,
    input  wire tms,
    input  wire tdi,
    output reg  tdo,
    output wire test_logic_reset,
    // USER1, as the boundary-scan primitive gives it
    output wire user1_sel,
    output wire user1_drck,     // TCK in Capture-DR and Shift-DR with USER1 loaded, else high
    output wire user1_capture,
    output wire user1_shift,
    output reg  user1_update,   // high from the falling edge in Update-DR for one TCK
    output wire user1_tdi,
    input  wire user1_tdo,
    // USER2: its own select, DRCK and TDO; CAPTURE, SHIFT, UPDATE and TDI are shared
    output wire user2_sel,
    output wire user2_drck,
    input  wire user2_tdo
);
    localparam TEST_LOGIC_RESET = 4'd0, RUN_TEST_IDLE = 4'd1, SELECT_DR = 4'd2,
               CAPTURE_DR = 4'd3, SHIFT_DR = 4'd4, EXIT1_DR = 4'd5, PAUSE_DR = 4'd6,
               EXIT2_DR = 4'd7, UPDATE_DR = 4'd8, SELECT_IR = 4'd9, CAPTURE_IR = 4'd10,
               SHIFT_IR = 4'd11, EXIT1_IR = 4'd12, PAUSE_IR = 4'd13, EXIT2_IR = 4'd14,
               UPDATE_IR = 4'd15;

    reg [3:0] state;
    reg [IR_BITS-1:0] ir;
    reg [IR_BITS-1:0] ir_shift;
    reg [31:0] dr_shift;  // IDCODE, or BYPASS in bit 0

    wire idcode_selected = ir == IDCODE_OPCODE;
    assign user1_sel = HAS_USER1 != 0 && ir == USER1_OPCODE;
    assign user2_sel = HAS_USER2 != 0 && ir == USER2_OPCODE;

    initial begin
        state = TEST_LOGIC_RESET;
        ir = IDCODE_OPCODE;
        ir_shift = {IR_BITS{1'b0}};
        dr_shift = 32'd0;
        tdo = 1'b1;
        user1_update = 1'b0;
    end

    function [3:0] next_state(input [3:0] s, input m);
        case (s)
            TEST_LOGIC_RESET: next_state = m ? TEST_LOGIC_RESET : RUN_TEST_IDLE;
            RUN_TEST_IDLE: next_state = m ? SELECT_DR : RUN_TEST_IDLE;
            SELECT_DR: next_state = m ? SELECT_IR : CAPTURE_DR;
            CAPTURE_DR: next_state = m ? EXIT1_DR : SHIFT_DR;
            SHIFT_DR: next_state = m ? EXIT1_DR : SHIFT_DR;
            EXIT1_DR: next_state = m ? UPDATE_DR : PAUSE_DR;
            PAUSE_DR: next_state = m ? EXIT2_DR : PAUSE_DR;
            EXIT2_DR: next_state = m ? UPDATE_DR : SHIFT_DR;
            UPDATE_DR: next_state = m ? SELECT_DR : RUN_TEST_IDLE;
            SELECT_IR: next_state = m ? TEST_LOGIC_RESET : CAPTURE_IR;
            CAPTURE_IR: next_state = m ? EXIT1_IR : SHIFT_IR;
            SHIFT_IR: next_state = m ? EXIT1_IR : SHIFT_IR;
            EXIT1_IR: next_state = m ? UPDATE_IR : PAUSE_IR;
            PAUSE_IR: next_state = m ? EXIT2_IR : PAUSE_IR;
            EXIT2_IR: next_state = m ? UPDATE_IR : SHIFT_IR;
            default: next_state = m ? SELECT_DR : RUN_TEST_IDLE;  // UPDATE_IR
        endcase
    endfunction

    always @(posedge tck) begin
        case (state)
            CAPTURE_IR: ir_shift <= IR_CAPTURE;
            SHIFT_IR: ir_shift <= {tdi, ir_shift[IR_BITS-1:1]};
            CAPTURE_DR: dr_shift <= idcode_selected ? IDCODE : 32'd0;
            SHIFT_DR: dr_shift <= idcode_selected ? {tdi, dr_shift[31:1]} : {31'd0, tdi};
            default: ;
        endcase
        state <= next_state(state, tms);
    end

    always @(negedge tck) begin
        case (state)
            SHIFT_IR: tdo <= ir_shift[0];
            SHIFT_DR: tdo <= user1_sel ? user1_tdo : user2_sel ? user2_tdo : dr_shift[0];
            default: tdo <= 1'b1;
        endcase
        if (state == UPDATE_IR) ir <= ir_shift;
        if (state == TEST_LOGIC_RESET) ir <= IDCODE_OPCODE;
        user1_update <= state == UPDATE_DR;
    end

    // The state changes on the rising edge of TCK, while TCK is high, and the
    // instruction on a falling edge outside these states, so DRCK never glitches.
    assign user1_drck = user1_sel && (state == CAPTURE_DR || state == SHIFT_DR) ? tck : 1'b1;
    assign user2_drck = user2_sel && (state == CAPTURE_DR || state == SHIFT_DR) ? tck : 1'b1;
    assign test_logic_reset = state == TEST_LOGIC_RESET;
    assign user1_capture = state == CAPTURE_DR;
    assign user1_shift = state == SHIFT_DR;
    assign user1_tdi = tdi;
endmodule
