// The parallel-cable JTAG driver: TDI, TCK and TMS on data-register bits 0, 1 and 2,
// TDO on status-register bit 4 (the select line, uninverted).
//
// Bit vector: one byte per bit, each 0 or 1; element 0 is the first bit driven onto
// TDI and the first bit captured from TDO.
#pragma once

#include <cstdint>

void OpenParallelPort(std::uint16_t base);
bool IsParallelPortOpen();
void SelectParallelPort(std::uint16_t base);

void TapReset();
void TapGoIdle();
void ShiftIr(const std::uint8_t* bits, std::uint8_t* captured, int count);
void ShiftDr(const std::uint8_t* bits, std::uint8_t* captured, int count);

void SetTms(int level);
void SetTdi(int level);
void PulseTck();
int ReadTdo();

void TextToBits(std::uint8_t* vector, const char* text, int count);
void IntToBits(std::uint8_t* vector, std::int32_t value, int count, int start = 0);
std::int32_t BitsToInt(const std::uint8_t* vector, int count, int start = 0);
