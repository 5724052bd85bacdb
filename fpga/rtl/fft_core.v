// SPDX-License-Identifier: MIT
// The FFT design behind USER1 and USER2, everything but the boundary-scan primitive and
// the converter: the USER1 register, the command decoder, the bulk register and its
// mover, the three memories, the busy flag, the transform engine and the A/D frame
// sequencer.
//
// Status word, captured at Capture-DR:
//   bits 0..15  the word at the current address of the selected memory
//   bits 16..18 101, the design's signature
//   bits 19..22 0
//   bit 23      busy: from the start word until the result is in MEM_OUTPUT
//
// Memories, each a pair of block RAMs holding the even and the odd words, so that the
// host sees 16-bit words and the engine a (re, im) pair in one access:
//   select 0 MEM_INPUT  1024 words
//   select 1 MEM_OUTPUT  512 words, decoded from 9 address bits (512..1023 mirror 0..511)
//   select 2 nothing: reads 0, writes are lost
//   select 3 MEM_COEF   1024 words: twiddle pairs at 0..511, window at 512..1023
module fft_core #(
    parameter CLOCKS_PER_10US = 500
) (
    input  wire        clk,
    // USER1 signals of the boundary-scan port (CAPTURE, SHIFT, UPDATE and TDI serve
    // USER2 as well)
    input  wire        user1_drck,
    input  wire        user1_sel,
    input  wire        user1_capture,
    input  wire        user1_shift,
    input  wire        user1_update,
    input  wire        user1_tdi,
    output wire        user1_tdo,
    // USER2 signals
    input  wire        user2_drck,
    input  wire        user2_sel,
    output wire        user2_tdo,
    // the converter port
    output wire        adc_convert,
    input  wire        adc_ready,
    input  wire [15:0] adc_sample,
    output reg         busy
);
    localparam MEM_INPUT = 2'd0, MEM_OUTPUT = 2'd1, MEM_COEF = 2'd3;
    localparam [2:0] SIGNATURE = 3'b101;

    // ---- USER1 and the command decoder ----
    reg  [23:0] status;
    wire [23:0] command;
    wire        command_toggle;
    user1_register user1 (
        .drck(user1_drck),
        .sel(user1_sel),
        .capture(user1_capture),
        .shift(user1_shift),
        .update(user1_update),
        .tdi(user1_tdi),
        .tdo(user1_tdo),
        .status(status),
        .command(command),
        .command_toggle(command_toggle)
    );

    wire        start, start_adc, write_en;
    wire [ 6:0] rate_code;
    wire [ 1:0] select;
    wire [ 9:0] address;
    wire [15:0] write_data;
    command_decoder decoder (
        .clk(clk),
        .command(command),
        .command_toggle(command_toggle),
        .busy(busy),
        .start(start),
        .start_adc(start_adc),
        .rate_code(rate_code),
        .select(select),
        .address(address),
        .write_en(write_en),
        .write_data(write_data)
    );

    // ---- USER2: the bulk register and its mover ----
    wire [23:0] bulk_header;
    wire        bulk_accepted, bulk_header_toggle, bulk_write_toggle, bulk_take_toggle;
    wire [15:0] bulk_write_word, bulk_read_word;
    wire        bulk_committing;
    bulk_register user2 (
        .drck(user2_drck),
        .sel(user2_sel),
        .capture(user1_capture),
        .shift(user1_shift),
        .update(user1_update),
        .tdi(user1_tdi),
        .tdo(user2_tdo),
        .busy(busy),
        .committing(bulk_committing),
        .read_word(bulk_read_word),
        .header(bulk_header),
        .accepted(bulk_accepted),
        .header_toggle(bulk_header_toggle),
        .write_word(bulk_write_word),
        .write_toggle(bulk_write_toggle),
        .take_toggle(bulk_take_toggle)
    );

    wire        bulk_own, bulk_we;
    wire [ 1:0] bulk_select;
    wire [ 9:0] bulk_address;
    wire [15:0] bulk_wdata;
    reg  [15:0] host_word;
    bulk_mover mover (
        .clk(clk),
        .header(bulk_header),
        .accepted(bulk_accepted),
        .header_toggle(bulk_header_toggle),
        .write_word(bulk_write_word),
        .write_toggle(bulk_write_toggle),
        .take_toggle(bulk_take_toggle),
        .read_word(bulk_read_word),
        .committing(bulk_committing),
        .port_own(bulk_own),
        .port_select(bulk_select),
        .port_address(bulk_address),
        .port_we(bulk_we),
        .port_wdata(bulk_wdata),
        .port_rdata(host_word)
    );

    // The memories' host port: the mover's while it owns it, else the decoder's.
    wire [ 1:0] host_select = bulk_own ? bulk_select : select;
    wire [ 9:0] host_address = bulk_own ? bulk_address : address;
    wire        host_we = bulk_own ? bulk_we : write_en;
    wire [15:0] host_wdata = bulk_own ? bulk_wdata : write_data;

    // ---- the engine and the A/D sequencer ----
    wire        frame_done, engine_done;
    wire        adc_we;
    wire [ 8:0] adc_addr;
    wire [15:0] adc_re;
    adc_sequencer #(
        .CLOCKS_PER_10US(CLOCKS_PER_10US)
    ) sequencer (
        .clk(clk),
        .start(start && start_adc),
        .rate_code(rate_code),
        .convert(adc_convert),
        .ready(adc_ready),
        .sample(adc_sample),
        .in_we(adc_we),
        .in_addr(adc_addr),
        .in_re(adc_re),
        .frame_done(frame_done)
    );

    wire [ 8:0] engine_in_addr, engine_coef_addr;
    wire [15:0] in_re, in_im, coef_even, coef_odd;
    wire        out_we;
    wire [ 7:0] out_addr;
    wire [15:0] out_re, out_im;
    fft_engine engine (
        .clk(clk),
        .go((start && !start_adc) || frame_done),
        .done(engine_done),
        .in_addr(engine_in_addr),
        .in_re(in_re),
        .in_im(in_im),
        .coef_addr(engine_coef_addr),
        .coef_even(coef_even),
        .coef_odd(coef_odd),
        .out_we(out_we),
        .out_addr(out_addr),
        .out_re(out_re),
        .out_im(out_im)
    );

    initial busy = 1'b0;
    always @(posedge clk) begin
        if (start) busy <= 1'b1;
        else if (engine_done) busy <= 1'b0;
    end

    // ---- the memories: port A the host, port B the engine ----
    wire        odd = host_address[0];
    wire        host_in_we = host_we && host_select == MEM_INPUT;
    wire        host_out_we = host_we && host_select == MEM_OUTPUT;
    wire        host_coef_we = host_we && host_select == MEM_COEF;
    wire [15:0] host_in_even, host_in_odd, host_out_even, host_out_odd;
    wire [15:0] host_coef_even, host_coef_odd;
    wire [ 8:0] in_b_addr = adc_we ? adc_addr : engine_in_addr;

    dual_port_ram #(.ADDR_BITS(9)) input_even (
        .clk(clk),
        .a_we(host_in_we && !odd), .a_addr(host_address[9:1]), .a_wdata(host_wdata),
        .a_rdata(host_in_even),
        .b_we(adc_we), .b_addr(in_b_addr), .b_wdata(adc_re), .b_rdata(in_re)
    );
    dual_port_ram #(.ADDR_BITS(9)) input_odd (
        .clk(clk),
        .a_we(host_in_we && odd), .a_addr(host_address[9:1]), .a_wdata(host_wdata),
        .a_rdata(host_in_odd),
        .b_we(adc_we), .b_addr(in_b_addr), .b_wdata(16'd0), .b_rdata(in_im)
    );
    // The engine only writes the result; its read side of MEM_OUTPUT is left open.
    /* verilator lint_off PINCONNECTEMPTY */
    dual_port_ram #(.ADDR_BITS(8)) output_even (
        .clk(clk),
        .a_we(host_out_we && !odd), .a_addr(host_address[8:1]), .a_wdata(host_wdata),
        .a_rdata(host_out_even),
        .b_we(out_we), .b_addr(out_addr), .b_wdata(out_re), .b_rdata()
    );
    dual_port_ram #(.ADDR_BITS(8)) output_odd (
        .clk(clk),
        .a_we(host_out_we && odd), .a_addr(host_address[8:1]), .a_wdata(host_wdata),
        .a_rdata(host_out_odd),
        .b_we(out_we), .b_addr(out_addr), .b_wdata(out_im), .b_rdata()
    );
    /* verilator lint_on PINCONNECTEMPTY */
    dual_port_ram #(.ADDR_BITS(9)) coef_even_ram (
        .clk(clk),
        .a_we(host_coef_we && !odd), .a_addr(host_address[9:1]), .a_wdata(host_wdata),
        .a_rdata(host_coef_even),
        .b_we(1'b0), .b_addr(engine_coef_addr), .b_wdata(16'd0), .b_rdata(coef_even)
    );
    dual_port_ram #(.ADDR_BITS(9)) coef_odd_ram (
        .clk(clk),
        .a_we(host_coef_we && odd), .a_addr(host_address[9:1]), .a_wdata(host_wdata),
        .a_rdata(host_coef_odd),
        .b_we(1'b0), .b_addr(engine_coef_addr), .b_wdata(16'd0), .b_rdata(coef_odd)
    );

    // ---- the status word ----
    // The block RAMs answer one cycle after the address; the select and bank that chose
    // it are delayed to match.
    reg [1:0] read_select;
    reg       read_odd;
    initial begin
        read_select = 2'd0;
        read_odd = 1'b0;
        status = {1'b0, 4'd0, SIGNATURE, 16'd0};
    end
    always @(*) begin
        case (read_select)
            MEM_INPUT: host_word = read_odd ? host_in_odd : host_in_even;
            MEM_OUTPUT: host_word = read_odd ? host_out_odd : host_out_even;
            MEM_COEF: host_word = read_odd ? host_coef_odd : host_coef_even;
            default: host_word = 16'd0;
        endcase
    end
    always @(posedge clk) begin
        read_select <= host_select;
        read_odd <= odd;
        status <= {busy, 4'd0, SIGNATURE, host_word};
    end
endmodule
