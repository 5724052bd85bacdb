// SPDX-License-Identifier: MIT
#include "board/detect.h"

#include <cstdint>

#include "board/board.h"
#include "board/bulk_path.h"
#include "jtag/jtag.h"

Detection DetectBoard() {
    // All ones puts every device in BYPASS. The FPGA sits nearest TDO, so capture bits
    // 0-5 are its instruction capture, 6-13 the XCF's when present; every bit past the
    // chain's instruction length (at most 14) is one of the ones shifted in at TDI.
    std::uint8_t out[32];
    std::uint8_t cap[32];
    // Whatever answers now, the bulk path is known only once the probe below finds it.
    ForgetBulkPath();
    for (std::uint8_t& b : out) b = 1;
    TapReset();
    ShiftIr(out, cap, 32);
    // A cable that failed has nothing to say about the board.
    if (!DeliverCaptures()) return {Detected::CableFailed, BoardChain::Unknown};

    for (int i = 14; i < 32; ++i) {
        if (cap[i] == 0) return {Detected::NotSupported, BoardChain::Unknown};
    }
    // Every instruction capture reads 1 in bit 0 and 0 in bit 1.
    if (cap[0] != 1 || cap[1] != 0) return {Detected::NothingAnswering, BoardChain::Unknown};
    BoardChain chain;
    if (cap[6] == 1 && cap[7] == 0) {
        chain = BoardChain::FpgaWithXcf;
    } else if (cap[6] == 1 && cap[7] == 1) {
        chain = BoardChain::Fpga;
    } else {
        return {Detected::NotSupported, BoardChain::Unknown};
    }
    SetChainConfig(chain == BoardChain::FpgaWithXcf);
    // Instruction capture bit 5 of the FPGA is its configuration-done indication.
    if (cap[5] == 0) return {Detected::Blank, chain};
    if (BoardIsAlive()) {
        // The FFT design answers; one look behind USER2 says whether it also offers the
        // bulk register for the block transfers.
        ProbeBulkPath();
        if (!DeliverCaptures()) return {Detected::CableFailed, chain};
        return {Detected::Ready, chain};
    }
    if (!DeliverCaptures()) return {Detected::CableFailed, chain};
    return {Detected::OtherDesign, chain};
}
