// SPDX-License-Identifier: MIT
// Identification of the JTAG chain on the cable in use: what answers, as a value.
#pragma once

// The devices that the identification capture shows, FPGA nearest TDO.
enum class BoardChain {
    Unknown,      // no known chain (nothing answering, an unsupported device)
    Fpga,         // the FPGA alone
    FpgaWithXcf,  // the FPGA and its XCF configuration flash
};

enum class Detected {
    Ready,             // the FFT design answers: ready for transfers
    NotSupported,      // a device that is neither the FPGA nor the XCF is on the chain
    NothingAnswering,  // no instruction capture: wiring or power
    Blank,             // the FPGA is not configured
    OtherDesign,       // configured, but the design does not answer as the FFT design
    CableFailed,       // the cable failed (DeliverCaptures false): nothing known of the board
};

struct Detection {
    Detected outcome;
    BoardChain chain;  // known once the chain was recognised, also when a later step failed
};

// Identifies the chain (one 32-bit instruction scan), records its length for the board
// protocol, and asks the FFT design whether it is alive; when it is, probes USER2 once for
// the bulk register (BulkPathInUse, board/bulk_path.h). The TAP must be reset first.
Detection DetectBoard();
