// SPDX-License-Identifier: MIT
// The 512-point radix-2 decimation-in-time transform over the memories.
//
// Pass 0, the window: complex sample c of MEM_INPUT (time sample BitReverse(c)) times
// the window word MEM_COEF[512 + BitReverse(c)], real and imaginary part alike, rounded
// to 17 bits (-32767 * 32768 .. -32768 * -32768 needs the 17th) into the working store.
// One sample per cycle.
//
// Passes 1 to 9, the stages: butterflies (p, q = p + half) with twiddle k = j * 256 /
// half, the pair (MEM_COEF[2k], MEM_COEF[2k + 1]) = (cos, sin) of -2 pi k / 512:
//   t = x[q] * w (full width), x[p]' = (x[p] * 2^15 + t) / 2^16, x[q]' = (x[p] * 2^15 - t) / 2^16
// rounded once to nearest with ties to even and saturated to 16 bits. A butterfly takes
// two cycles: the working store has one read and one write port, and a butterfly reads
// two words and writes two. The last stage also writes bins 0..255 to MEM_OUTPUT.
//
// Pipeline of a butterfly issued at cycle i (p read at i, q read at i + 1):
//   i + 1  p and the twiddle arrive, held in p_re/p_im and w_re/w_im
//   i + 2  q arrives; the four twiddle products are registered
//   i + 3  the four sums are registered
//   i + 4  p' goes to the write port;  i + 5  q' (each stored at the end of the next cycle)
// Between passes the pipeline drains, so a stage never reads a word that the previous
// stage has still to write.
module fft_engine (
    input  wire        clk,
    input  wire        go,          // one cycle: transform MEM_INPUT now
    output reg         done,        // one cycle: the bins are in MEM_OUTPUT
    // MEM_INPUT, one complex sample per word
    output wire [ 8:0] in_addr,
    input  wire [15:0] in_re,
    input  wire [15:0] in_im,
    // MEM_COEF, word k = (MEM_COEF[2k], MEM_COEF[2k + 1])
    output wire [ 8:0] coef_addr,
    input  wire [15:0] coef_even,
    input  wire [15:0] coef_odd,
    // MEM_OUTPUT, bin k = (MEM_OUTPUT[2k], MEM_OUTPUT[2k + 1])
    output wire        out_we,
    output wire [ 7:0] out_addr,
    output wire [15:0] out_re,
    output wire [15:0] out_im
);
    localparam DRAIN = 3'd5;  // cycles from a pass's last read to its last write, plus one
    localparam LAST_PASS = 4'd9;

    reg        running;
    reg [ 3:0] pass;   // 0 the window, 1..9 the stages
    reg [ 8:0] n;      // read slot within the pass
    reg [ 2:0] drain;  // cycles to wait before the next pass reads
    reg        ending; // the last pass is draining

    wire issue = running && drain == 3'd0 && !ending;
    wire window_pass = pass == 4'd0;
    wire [3:0] stage = pass - 4'd1;  // 0..8: half = 2^stage

    // ---- read addresses ----
    wire [8:0] rev_n = {n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]};
    wire [7:0] butterfly = n[8:1];
    wire [7:0] low_mask = (8'd1 << stage) - 8'd1;  // the j bits of the butterfly number
    wire [8:0] p_addr = {(butterfly & ~low_mask), 1'b0} | {1'b0, butterfly & low_mask};
    wire [8:0] q_addr = p_addr | (9'd1 << stage);
    wire [7:0] twiddle = (butterfly & low_mask) << (4'd8 - stage);

    assign in_addr = n;
    assign coef_addr = window_pass ? {1'b1, rev_n[8:1]} : {1'b0, twiddle};
    wire [8:0] work_raddr = n[0] ? q_addr : p_addr;

    // ---- the working store ----
    wire [35:0] work_rdata;
    reg         work_we;
    reg         out_flag;  // the word being written is also a bin
    reg  [ 8:0] work_waddr;
    reg  [35:0] work_wdata;
    work_ram work (
        .clk(clk),
        .we(work_we),
        .waddr(work_waddr),
        .wdata(work_wdata),
        .raddr(work_raddr),
        .rdata(work_rdata)
    );
    wire signed [17:0] rd_re = work_rdata[35:18];
    wire signed [17:0] rd_im = work_rdata[17:0];

    // ---- issue delay line: valid, window pass, phase (0 p, 1 q), address ----
    reg [4:1] d_valid;
    reg [4:1] d_window;
    reg [4:1] d_phase;
    reg [4:1] d_last;  // issued in the last stage
    reg [8:0] d_addr[1:4];
    reg       d1_rev0;  // which half of the coefficient word is the window word

    // ---- window pass: products registered at i + 1, written at i + 2 ----
    wire signed [15:0] window_word = d1_rev0 ? coef_odd : coef_even;
    reg signed [35:0] win_re;
    reg signed [35:0] win_im;

    // ---- butterflies ----
    reg signed [17:0] p_re, p_im;        // x[p], held from i + 1
    reg signed [17:0] w_re, w_im;        // the twiddle, held from i + 1
    reg signed [35:0] m_rr, m_ii, m_ri, m_ir;
    reg signed [35:0] sum_pr, sum_pi, sum_qr, sum_qi;

    // v / 2^15 to nearest, ties to even; the result needs 17 bits.
    function [17:0] round_window(input signed [35:0] v);
        reg signed [20:0] q;
        reg up;
        begin
            q = v[35:15];
            up = v[14:0] > 15'h4000 || (v[14:0] == 15'h4000 && q[0]);
            q = q + {20'd0, up};
            round_window = q[17:0];
        end
    endfunction

    // v / 2^16 to nearest, ties to even, saturated to 16 bits and widened to 18.
    function [17:0] round_stage(input signed [35:0] v);
        reg signed [19:0] q;
        reg up;
        begin
            q = v[35:16];
            up = v[15:0] > 16'h8000 || (v[15:0] == 16'h8000 && q[0]);
            q = q + {19'd0, up};
            if (q > 20'sd32767) round_stage = 18'sd32767;
            else if (q < -20'sd32768) round_stage = -18'sd32768;
            else round_stage = q[17:0];
        end
    endfunction

    initial begin
        running = 1'b0;
        pass = 4'd0;
        n = 9'd0;
        drain = 3'd0;
        ending = 1'b0;
        done = 1'b0;
        d_valid = 4'd0;
        d_window = 4'd0;
        d_phase = 4'd0;
        d_last = 4'd0;
        work_we = 1'b0;
        out_flag = 1'b0;
    end

    // ---- sequencing ----
    always @(posedge clk) begin
        done <= 1'b0;
        if (go && !running) begin
            running <= 1'b1;
            pass <= 4'd0;
            n <= 9'd0;
            drain <= 3'd0;
            ending <= 1'b0;
        end else if (running) begin
            if (drain != 3'd0) begin
                drain <= drain - 3'd1;
                if (drain == 3'd1 && ending) begin
                    running <= 1'b0;
                    done <= 1'b1;
                end
            end else begin
                n <= n + 9'd1;
                if (n == 9'd511) begin
                    drain <= DRAIN;
                    if (pass == LAST_PASS) ending <= 1'b1;
                    else pass <= pass + 4'd1;
                end
            end
        end
    end

    // ---- pipeline ----
    integer k;
    always @(posedge clk) begin
        d_valid <= {d_valid[3:1], issue};
        d_window <= {d_window[3:1], window_pass};
        d_phase <= {d_phase[3:1], n[0]};
        d_last <= {d_last[3:1], pass == LAST_PASS};
        d_addr[1] <= window_pass ? n : work_raddr;
        for (k = 2; k <= 4; k = k + 1) d_addr[k] <= d_addr[k-1];
        d1_rev0 <= rev_n[0];

        // i + 1: the window products; p and the twiddle of a butterfly
        win_re <= $signed(in_re) * window_word;
        win_im <= $signed(in_im) * window_word;
        if (d_valid[1] && !d_window[1] && !d_phase[1]) begin
            p_re <= rd_re;
            p_im <= rd_im;
            w_re <= {{2{coef_even[15]}}, coef_even};
            w_im <= {{2{coef_odd[15]}}, coef_odd};
        end

        // i + 2: the twiddle products, at full width
        if (d_valid[1] && !d_window[1] && d_phase[1]) begin
            m_rr <= rd_re * w_re;
            m_ii <= rd_im * w_im;
            m_ri <= rd_re * w_im;
            m_ir <= rd_im * w_re;
        end

        // i + 3: the sums, x[p] scaled to match the product
        if (d_valid[2] && !d_window[2] && d_phase[2]) begin
            sum_pr <= ({{3{p_re[17]}}, p_re, 15'd0}) + (m_rr - m_ii);
            sum_pi <= ({{3{p_im[17]}}, p_im, 15'd0}) + (m_ri + m_ir);
            sum_qr <= ({{3{p_re[17]}}, p_re, 15'd0}) - (m_rr - m_ii);
            sum_qi <= ({{3{p_im[17]}}, p_im, 15'd0}) - (m_ri + m_ir);
        end

        // the write port: the window word at i + 2, a butterfly's p' at i + 4, q' at i + 5
        work_we <= 1'b0;
        out_flag <= 1'b0;
        if (d_valid[2] && d_window[2]) begin
            work_we <= 1'b1;
            work_waddr <= d_addr[2];
            work_wdata <= {round_window(win_re), round_window(win_im)};
        end else if (d_valid[4] && !d_window[4]) begin
            work_we <= 1'b1;
            work_waddr <= d_addr[4];
            work_wdata <= d_phase[4] ? {round_stage(sum_qr), round_stage(sum_qi)}
                                     : {round_stage(sum_pr), round_stage(sum_pi)};
            // The last stage's p results with p < 256 are the bins, in order.
            out_flag <= d_last[4] && !d_phase[4] && !d_addr[4][8];
        end
    end

    assign out_we = work_we && out_flag;
    assign out_addr = work_waddr[7:0];
    assign out_re = work_wdata[33:18];
    assign out_im = work_wdata[15:0];
endmodule
