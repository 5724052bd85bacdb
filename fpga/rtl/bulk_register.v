// SPDX-License-Identifier: MIT
// The bulk register behind USER2, in the JTAG clock domain of the boundary-scan port: one
// data-register scan moves a block of words between the host and a memory.
//
// Capture-DR loads the 32-bit capture value: flags (busy, the last header refused, the
// last write cut short) in bits 0..2, the version 1 in bits 4..7, the signature 0x4C42A5
// in bits 8..31. Shift-DR moves it out bit 0 first, and meanwhile waits for a start bit
// (1) on TDI, then takes the 32-bit header:
//   bits 0..9   first word address         bits 10..11  memory select (2 is refused)
//   bits 12..22 word count, 1..1024        bit 23       1: write, 0: read
//   bits 24..31 check value: CRC-8 of bits 0..23 (x^8 + x^2 + x + 1, preset 0xFF)
// At the header's last bit the acknowledge word is loaded for the next 16 bits: 0xC3 in
// the high byte if the header is taken, 0x3C if refused, its check value in the low
// byte. A header is refused for a wrong check value, a count of 0, address + count over
// 1024, select 2, a write while a transform runs (busy), or any header while a write is
// still being committed (a host that shifts a write's tail never sees that). Then, with
// the header taken:
//   write: count words of 16 bits, bit 0 first, each handed to the design clock with a
//          toggle of write_toggle; the mover stages them and commits the block to the
//          memory once the last has arrived;
//   read:  after the acknowledge word, count words of 16 bits, each loaded from
//          read_word, which the mover has filled since the word before was taken
//          (take_toggle); the first is fetched on the header's toggle.
// Update-DR records how the scan ended, for the flags of the next capture.
//
// The design clock runs at least three times TCK, so the mover answers each toggle
// within a few of its clocks, long before the next word boundary 16 TCK later; busy and
// committing come in through two flip-flops on DRCK, which has pulsed over thirty times
// before the header is decided.
module bulk_register (
    input  wire        drck,           // TCK, pulsing only in Capture-DR and Shift-DR of USER2
    input  wire        sel,            // USER2 is the current instruction
    input  wire        capture,
    input  wire        shift,
    input  wire        update,         // high in Update-DR; its rising edge latches
    input  wire        tdi,
    output wire        tdo,
    // from the design clock domain
    input  wire        busy,           // a transform runs
    input  wire        committing,     // the mover is committing a write
    input  wire [15:0] read_word,      // the next word of a read, settled when taken
    // to the design clock domain, each stable from its toggle to the next capture
    output wire [23:0] header,         // without its check value
    output reg         accepted,
    output reg         header_toggle,
    output reg  [15:0] write_word,
    output reg         write_toggle,
    output reg         take_toggle
);
    localparam [23:0] SIGNATURE = 24'h4C42A5;
    localparam [3:0] VERSION = 4'd1;
    localparam [7:0] ACK_TAKEN = 8'hC3, ACK_REFUSED = 8'h3C;
    localparam [2:0] HUNT = 3'd0, HEADER = 3'd1, WRITE = 3'd2, READ = 3'd3, DONE = 3'd4;

    reg [31:0] out;
    reg [31:0] shifted_header;
    reg [ 2:0] phase;
    reg [ 4:0] bits;          // of the header (0..31) or of the current word (0..15)
    reg [10:0] words;         // words staged or shifted out
    reg [ 7:0] crc;
    reg [15:1] word_in;       // the bits of the current word so far, from the top
    reg        header_seen;
    reg [ 1:0] busy_sync, committing_sync;
    reg        refused_flag, cut_flag;

    initial begin
        out = 32'd0;
        phase = DONE;
        bits = 5'd0;
        words = 11'd0;
        crc = 8'hFF;
        word_in = 15'd0;
        header_seen = 1'b0;
        busy_sync = 2'b00;
        committing_sync = 2'b00;
        refused_flag = 1'b0;
        cut_flag = 1'b0;
        shifted_header = 32'd0;
        accepted = 1'b0;
        header_toggle = 1'b0;
        write_word = 16'd0;
        write_toggle = 1'b0;
        take_toggle = 1'b0;
    end

    // The header as it stands once the bit on TDI is in, and its verdict.
    wire [31:0] full = {tdi, shifted_header[31:1]};
    wire [10:0] count = full[22:12];
    wire [11:0] end_address = {2'b00, full[9:0]} + {1'b0, count};
    wire        write = full[23];
    wire        header_ok = full[31:24] == crc && count != 11'd0 && end_address <= 12'd1024 &&
                            full[11:10] != 2'd2 &&
                            !(write && busy_sync[1]) && !committing_sync[1];
    wire [ 7:0] crc_next = {crc[6:0], 1'b0} ^ ((crc[7] ^ tdi) ? 8'h07 : 8'h00);

    always @(posedge drck) begin
        if (sel) begin
            busy_sync <= {busy_sync[0], busy};
            committing_sync <= {committing_sync[0], committing};
            if (capture) begin
                out <= {SIGNATURE, VERSION, 1'b0, cut_flag, refused_flag, busy || committing};
                phase <= HUNT;
                header_seen <= 1'b0;
            end else if (shift) begin
                out <= {1'b0, out[31:1]};
                case (phase)
                    HUNT: if (tdi) begin
                        phase <= HEADER;
                        bits <= 5'd0;
                        crc <= 8'hFF;
                    end
                    HEADER: begin
                        shifted_header <= full;
                        if (bits < 5'd24) crc <= crc_next;
                        bits <= bits + 5'd1;
                        if (bits == 5'd31) begin
                            header_seen <= 1'b1;
                            accepted <= header_ok;
                            header_toggle <= ~header_toggle;
                            out <= {16'd0, header_ok ? ACK_TAKEN : ACK_REFUSED, full[31:24]};
                            phase <= !header_ok ? DONE : write ? WRITE : READ;
                            words <= 11'd0;
                        end
                    end
                    WRITE: begin
                        word_in <= {tdi, word_in[15:2]};
                        bits <= {1'b0, bits[3:0] + 4'd1};
                        if (bits[3:0] == 4'd15) begin
                            write_word <= {tdi, word_in[15:1]};
                            write_toggle <= ~write_toggle;
                            words <= words + 11'd1;
                            if (words + 11'd1 == shifted_header[22:12]) phase <= DONE;
                        end
                    end
                    READ: begin
                        // The acknowledge word's slot, then one word per slot.
                        bits <= {1'b0, bits[3:0] + 4'd1};
                        if (bits[3:0] == 4'd15) begin
                            out <= {16'd0, read_word};
                            take_toggle <= ~take_toggle;
                            words <= words + 11'd1;
                            if (words + 11'd1 == shifted_header[22:12]) phase <= DONE;
                        end
                    end
                    default: ;
                endcase
            end
        end
    end

    // The boundary-scan port reads this on the falling edge of TCK, so TDO holds bit 0
    // for the whole low half of the next cycle.
    assign tdo = out[0];
    assign header = shifted_header[23:0];

    always @(posedge update) begin
        if (sel) begin
            refused_flag <= header_seen && !accepted;
            cut_flag <= header_seen && accepted && shifted_header[23] && words != shifted_header[22:12];
        end
    end
endmodule
