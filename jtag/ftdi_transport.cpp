// SPDX-License-Identifier: MIT
#include "jtag/ftdi_transport.h"

// True for FT2232D and the three high-speed chips; false for every other chip, Unknown included.
bool HasMpsse(FtdiChip chip) {
    return chip == FtdiChip::Ft2232D || IsHighSpeed(chip);
}

bool IsHighSpeed(FtdiChip chip) {
    return chip == FtdiChip::Ft2232H || chip == FtdiChip::Ft4232H || chip == FtdiChip::Ft232H;
}

// Unknown leaves the switch, so it and any value outside the cases get the generic name.
const char* FtdiChipName(FtdiChip chip) {
    switch (chip) {
        case FtdiChip::Am:
            return "FT8U232AM";
        case FtdiChip::Bm:
            return "FT232BM";
        case FtdiChip::R:
            return "FT232R";
        case FtdiChip::X:
            return "FT-X";
        case FtdiChip::Ft2232D:
            return "FT2232D";
        case FtdiChip::Ft2232H:
            return "FT2232H";
        case FtdiChip::Ft4232H:
            return "FT4232H";
        case FtdiChip::Ft232H:
            return "FT232H";
        case FtdiChip::Unknown:
            break;
    }
    return "unknown FTDI chip";
}
