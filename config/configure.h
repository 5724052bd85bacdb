// SPDX-License-Identifier: MIT
// Configuring the board over the cable in use: the FPGA's configuration memory from a
// .bit file at once, or the XCF02S flash that the FPGA loads from at every power-up.
// No texts and no toolkit: a front end shows the outcome with texts/ and drives its
// progress dialog through the progress callback.
//
// The caller opens the board first (OpenBoard or ConnectBoard) and checks the file with
// ReadBitFile; afterwards it runs the detection again, and writes the coefficient image
// again at the next pass (a configured FPGA starts with its memories cleared).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "config/bit_file.h"

enum class ConfigTarget {
    Fpga,   // the FPGA's configuration memory through JTAG: lost at power-off
    Flash,  // the XCF02S erased, written and verified; then the FPGA loads from it
};

enum class ConfigStep {
    Load,     // the bitstream goes into the FPGA through CFG_IN
    Erase,    // the flash is erased
    Program,  // the flash is written block by block
    Verify,   // the flash is read back and compared with the file
    Start,    // the FPGA starts up: after JSTART, or while it loads from the flash
};

// Called often during the work (at least at every block or piece, and during every wait),
// with the step under way and how far it has gone, 0 to 1. Returning false asks to
// cancel; the work stops at the next point where the board's state is known, and the
// outcome's cancel field says what that state is:
//   - loading the FPGA: the scan is ended and JPROGRAM clears the FPGA. With a design in
//     the flash the FPGA then loads it, as at power-up (the work waits for its DONE);
//     else it is blank;
//   - writing the flash: an erase in progress runs to its end; programming stops after
//     the block in progress; in-system programming is then disabled. The flash holds no
//     complete design (erased or partly written), so the FPGA does not load it at the next
//     power-up; the FPGA itself keeps what it ran, and is not told to load from the flash;
//   - verifying: in-system programming is disabled; the flash holds the whole design,
//     unverified, which the FPGA loads at the next power-up; the FPGA keeps what it ran.
using ConfigProgress = std::function<bool(ConfigStep step, double fraction)>;

enum class ConfigResult {
    Done,               // the FPGA reports DONE (after loading from the flash, for Flash)
    NoFpga,             // no XC3S200 nearest TDO, or a device that is not ours: untouched
    WrongPart,          // the file is not for the XC3S200: untouched
    NoFlash,            // Flash asked of a chain without the XCF02S: untouched
    TooLargeForFlash,   // the bitstream does not fit the XCF02S: untouched
    WrongStartupClock,  // a CCLK start-up loaded through JTAG, or a JTAG-clock one written
                        // to the flash: it would never start up. Untouched
    CableCannot,        // the cable in use cannot scan in parts: untouched
    CableFailed,        // the cable failed midway: what the board holds is not known
    NotCleared,         // INIT stayed low after JPROGRAM: the FPGA did not clear
    CrcError,           // the FPGA reported a CRC error (INIT low): it stays blank
    NotDone,            // DONE stayed low after the start-up: the FPGA stays blank
    EraseFailed,        // the flash never reported its erase done
    ProgramFailed,      // the flash never reported a block programmed
    VerifyFailed,       // the flash read back differs from the file (at verifyByte)
    WriteProtected,     // the flash is write-protected: untouched
    Cancelled,          // the progress callback asked to stop (what it left in cancel)
};

// What a cancel left on the board.
enum class CancelState {
    FpgaBlank,        // the FPGA load stopped: the FPGA is cleared and blank
    FpgaFromFlash,    // the FPGA load stopped: cleared, the FPGA loaded the flash's design
    FlashIncomplete,  // erase or programming stopped: no complete design in the flash
    FlashUnverified,  // the verify stopped: the whole design is in the flash, unverified
};

struct ConfigOutcome {
    ConfigResult result = ConfigResult::Done;
    std::int64_t verifyByte = -1;  // VerifyFailed: the first byte of the bitstream that differs
    CancelState cancel = CancelState::FpgaBlank;  // Cancelled: what the board holds
};

// Checks that the file suits the target (its part, its start-up clock, its size for the
// flash), identifies the chain by its IDCODEs (the FPGA nearest TDO, the XCF behind it),
// then does the work. The file must have passed ReadBitFile.
ConfigOutcome ConfigureBoard(const BitFile& file, ConfigTarget target,
                             const ConfigProgress& progress);

// The clock that bounds the waits (flash erase and programming, the FPGA's clearing and
// loading), in nanoseconds: steady_clock unless replaced (tests hand in the simulated
// board's clock). Null restores the default.
using ConfigClock = std::int64_t (*)();
void SetConfigClock(ConfigClock clock);
