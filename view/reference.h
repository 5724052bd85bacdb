// SPDX-License-Identifier: MIT
// The difference between the power trace and a reference trace, bin by bin, in dB.
#pragma once

// out[k] = 10 log10(power[k] / reference[k]) for the 256 bins: 0 where both are 0, +inf
// or -inf where one of them is.
void DifferenceDb(const double* power, const double* reference, double* out);
