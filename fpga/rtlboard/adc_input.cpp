// SPDX-License-Identifier: MIT
// What the simulated board's converter sees: the simulated board's analog input (the
// two tones and the noise floor), at the instant of the design clock that converts.
#include "Vrtlboard__Dpi.h"
#include "fpga/rtlboard/rtl_board.h"
#include "sim/adc.h"

short rtlboard_convert(long long designClock) {
    return sim::ConvertSample(static_cast<std::int64_t>(designClock) * rtlboard::kNsPerDesignClock);
}
