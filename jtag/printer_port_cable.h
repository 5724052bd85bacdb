// SPDX-License-Identifier: MIT
// The printer-port cable, the driver's default: TDI, TCK and TMS on data-register bits
// 0, 1 and 2, TDO on status-register bit 4 (the select line, uninverted). It carries out
// every TAP operation at once and never fails.
#pragma once

#include <cstdint>

class Cable;

// Opens a port back-end and, when one opened, selects the printer port at base.
void OpenParallelPort(std::uint16_t base);
// True once any OpenParallelPort of this process has opened a back-end.
bool IsParallelPortOpen();
// Points the printer-port cable at the data register base and status register base + 1,
// keeping the data register's present levels on the lines that carry no JTAG signal.
void SelectParallelPort(std::uint16_t base);

// The printer-port cable, which carries out every operation at once and never fails.
Cable& ParallelCable();

// The printer-port cable's pin primitives: each writes the whole data register (SetTdi
// only when the level changes) or reads the status register once.
// Drives TMS high for a non-zero level, low for 0.
void SetTms(int level);
// Drives TDI as SetTms does; writes nothing when level equals the last level driven.
void SetTdi(int level);
// TCK high, then low: two writes, TCK left low.
void PulseTck();
// TDO as the status register shows it now: 0 or 1.
int ReadTdo();

// The cable's TAP operations, which the driver calls directly while it is in use.
void ParallelReset();
void ParallelGoIdle();
void ParallelScan(bool instruction, const std::uint8_t* bits, std::uint8_t* captured, int count);
void ParallelScanDrPart(const std::uint8_t* bits, std::uint8_t* captured, int count, bool enter,
                        bool leave);
void ParallelIdle(int clocks);
void ParallelFastScan(const std::uint8_t* bits, std::uint8_t* captured, int count, int readFrom,
                      int readTo);
