// SPDX-License-Identifier: MIT
// The design-clock side of the bulk register: takes each header, word and take across
// from the JTAG clock domain through synchronised toggles, stages a write's words in a
// block RAM of its own and commits them to the memory once the last has arrived, and
// reads a read's words ahead, one at a time, into read_word.
//
// It drives the memories' host port whenever port_own is high (one cycle per word read
// ahead, count + 1 cycles for a commit) and leaves it to the command decoder otherwise.
// A commit takes count + 2 cycles after the last word is staged, at most count + 8 after
// the last word's TCK edge; the host shifts a tail after a write's last word that gives
// it that long at the fastest TCK. While `committing`, the JTAG side refuses every
// header, so the block's fields stay as they are until the commit ends.
module bulk_mover (
    input  wire        clk,
    // from the JTAG domain (bulk_register)
    input  wire [23:0] header,          // without its check value
    input  wire        accepted,
    input  wire        header_toggle,
    input  wire [15:0] write_word,
    input  wire        write_toggle,
    input  wire        take_toggle,
    // to the JTAG domain
    output reg  [15:0] read_word,
    output reg         committing,
    // the memories' host port: select and address, a write, and the word read back two
    // cycles after port_own (the decoder's status path registers select and bank)
    output reg         port_own,
    output reg  [ 1:0] port_select,
    output reg  [ 9:0] port_address,
    output reg         port_we,
    output reg  [15:0] port_wdata,
    input  wire [15:0] port_rdata
);
    // Two flip-flops against metastability, a third to see the edge.
    reg [2:0] header_sync, write_sync, take_sync;
    wire header_seen = header_sync[2] ^ header_sync[1];
    wire write_seen = write_sync[2] ^ write_sync[1];
    wire take_seen = take_sync[2] ^ take_sync[1];

    // The block, latched from the header on its toggle.
    reg        armed_write;   // a taken write: words are being staged
    reg [ 1:0] block_select;
    reg [ 9:0] block_address;
    reg [10:0] block_count;
    reg [10:0] staged;
    reg [10:0] next_read;     // the word of a read to fetch next
    reg [ 1:0] fetch;         // a fetch in flight: its port cycle, then its data cycle
    reg [10:0] commit_next;   // the staged word to read next
    reg        commit_read;   // staging word commit_next - 1 is on staging_rdata
    reg        commit_run;

    initial begin
        header_sync = 3'b000;
        write_sync = 3'b000;
        take_sync = 3'b000;
        read_word = 16'd0;
        committing = 1'b0;
        port_own = 1'b0;
        port_select = 2'd0;
        port_address = 10'd0;
        port_we = 1'b0;
        port_wdata = 16'd0;
        armed_write = 1'b0;
        block_select = 2'd0;
        block_address = 10'd0;
        block_count = 11'd0;
        staged = 11'd0;
        next_read = 11'd0;
        fetch = 2'b00;
        commit_next = 11'd0;
        commit_read = 1'b0;
        commit_run = 1'b0;
    end

    // The staging buffer: written as the words arrive, read by the commit.
    wire [15:0] staging_rdata;
    /* verilator lint_off PINCONNECTEMPTY */
    dual_port_ram #(.ADDR_BITS(10)) staging (
        .clk(clk),
        .a_we(write_seen && armed_write), .a_addr(staged[9:0]), .a_wdata(write_word),
        .a_rdata(),
        .b_we(1'b0), .b_addr(commit_next[9:0]), .b_wdata(16'd0), .b_rdata(staging_rdata)
    );
    /* verilator lint_on PINCONNECTEMPTY */

    always @(posedge clk) begin
        header_sync <= {header_sync[1:0], header_toggle};
        write_sync <= {write_sync[1:0], write_toggle};
        take_sync <= {take_sync[1:0], take_toggle};
        port_own <= 1'b0;
        port_we <= 1'b0;
        fetch <= {fetch[0], 1'b0};
        if (fetch[1]) read_word <= port_rdata;

        if (header_seen && !accepted) begin
            // A refused header (one during a commit too) leaves the block as it is.
            armed_write <= 1'b0;
        end else if (header_seen) begin
            block_select <= header[11:10];
            block_address <= header[9:0];
            block_count <= header[22:12];
            staged <= 11'd0;
            armed_write <= header[23];
            if (!header[23]) begin
                // The first word of a read, ahead of its slot.
                port_own <= 1'b1;
                port_select <= header[11:10];
                port_address <= header[9:0];
                fetch[0] <= 1'b1;
                next_read <= 11'd1;
            end
        end else if (take_seen) begin
            port_own <= 1'b1;
            port_select <= block_select;
            port_address <= block_address + next_read[9:0];
            fetch[0] <= 1'b1;
            next_read <= next_read + 11'd1;
        end

        if (write_seen && armed_write) begin
            staged <= staged + 11'd1;
            if (staged + 11'd1 == block_count) begin
                armed_write <= 1'b0;
                commit_run <= 1'b1;
                committing <= 1'b1;
                commit_next <= 11'd0;
                commit_read <= 1'b0;
            end
        end

        if (commit_run) begin
            commit_read <= commit_next != block_count;
            if (commit_next != block_count) commit_next <= commit_next + 11'd1;
            if (commit_read) begin
                port_own <= 1'b1;
                port_we <= 1'b1;
                port_select <= block_select;
                port_address <= block_address + commit_next[9:0] - 10'd1;
                port_wdata <= staging_rdata;
            end else if (commit_next == block_count) begin
                commit_run <= 1'b0;
                committing <= 1'b0;
            end
        end
    end
endmodule
