// SPDX-License-Identifier: MIT
// A cable with a small chain behind it for the configuration tests: an XC3S200 nearest
// TDO and, when fitted, an XCF02S behind it, answering at the level of whole TAP
// operations. It logs what reaches each device and keeps what the flash was given, so
// tests assert the sequences and the bits without the simulated board.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "jtag/cable.h"

class FakeChain final : public Cable {
  public:
    explicit FakeChain(bool xcf = true) : xcf_(xcf) {}

    // What the devices answer.
    std::uint32_t fpgaIdcode = 0x21414093;  // version 2
    std::uint32_t xcfIdcode = 0xF5045093;
    bool init = true;
    bool done = false;
    bool crcError = false;    // the start-up ends in a CRC error: INIT low, DONE low
    int statusBusyPolls = 0;  // ISCTESTSTATUS reads not ready this many times first
    std::uint32_t corruptAddress = 0xFFFFFFFF;  // this block reads back with its first bit flipped
    // After CONFIG the old DONE shows for this many instruction captures before it falls,
    // and the load from the flash then takes loadCaptures more.
    int doneLagCaptures = 0;
    int loadCaptures = 3;

    // What reached the devices: one entry per operation, e.g. "ir 0b ff", "dr 64",
    // "idle 2000", "reset", "program 32".
    std::vector<std::string> log;
    std::vector<std::uint8_t> cfgIn;  // every bit the FPGA's CFG_IN register was shifted
    std::map<std::uint32_t, std::vector<std::uint8_t>> flash;  // block address -> bits
    int fpgaLoadsFromFlash = 0;                                // loads from the flash completed

    void Reset() override {
        log.push_back("reset");
        fpgaIr_ = 0x09;
        xcfIr_ = 0xFE;
    }
    void GoIdle() override { Reset(); }
    void Scan(bool instruction, const std::uint8_t* bits, std::uint8_t* captured,
              int count) override {
        if (instruction) {
            Instruction(bits, captured, count);
        } else {
            Data(bits, captured, count, true, true);
        }
    }
    bool Deliver() override { return true; }
    bool Idle(int clocks) override {
        log.push_back("idle " + std::to_string(clocks));
        // Start-up runs on the clocks after JSTART.
        if (fpgaIr_ == 0x0C && clocks >= 12 && !cfgIn.empty()) {
            done = !crcError;
            init = !crcError;
        }
        return true;
    }
    bool ScanDrPart(const std::uint8_t* bits, std::uint8_t* captured, int count, bool enter,
                    bool leave) override {
        if (count > 0) Data(bits, captured, count, enter, leave);
        return true;
    }

  private:
    static std::uint32_t Value(const std::uint8_t* bits, int count) {
        std::uint32_t v = 0;
        for (int i = 0; i < count && i < 32; ++i) v |= std::uint32_t{bits[i]} << i;
        return v;
    }
    static void Put(std::uint8_t* captured, std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) captured[i] = (value >> i) & 1;
    }

    void Instruction(const std::uint8_t* bits, std::uint8_t* captured, int count) {
        fpgaIr_ = Value(bits, 6);
        xcfIr_ = xcf_ ? Value(bits + 6, 8) : 0xFF;
        char text[32];
        std::snprintf(text, sizeof text, "ir %02x %02x", fpgaIr_, xcfIr_);
        log.push_back(text);
        if (count != (xcf_ ? 14 : 6)) log.back() += " bad length";
        if (reloadCaptures_ > 0) Reloading();
        // FPGA capture: 1, 0, 0, 0, INIT, DONE from bit 0; the XCF's 00000001.
        Put(captured, 0x01 | (init ? 0x10 : 0) | (done ? 0x20 : 0), 6);
        if (xcf_) Put(captured + 6, 0x01, 8);
        for (int i = xcf_ ? 14 : 6; i < count; ++i) captured[i] = 1;
        if (fpgaIr_ == 0x0B) {  // JPROGRAM clears the FPGA
            done = false;
            init = true;
            cfgIn.clear();
        }
        if (xcf_ && xcfIr_ == 0xEA) {  // ISC_PROGRAM: the shifted block goes to the address
            flash[address_] = block_;
            log.push_back("program " + std::to_string(address_));
            polls_ = 0;
        }
        if (xcf_ && xcfIr_ == 0xEC) {
            flash.clear();
            polls_ = 0;
        }
        if (xcf_ && xcfIr_ == 0xEE) {
            reloadCaptures_ = doneLagCaptures + loadCaptures + 1;
            oldDone_ = done;
        }
    }

    void Reloading() {
        --reloadCaptures_;
        if (reloadCaptures_ == 0) {
            done = true;
            ++fpgaLoadsFromFlash;
        } else {
            done = reloadCaptures_ > loadCaptures && oldDone_;
        }
    }

    void Data(const std::uint8_t* bits, std::uint8_t* captured, int count, bool enter, bool leave) {
        for (int i = 0; i < count; ++i) captured[i] = 0;
        if (enter) {
            partBits_ = 0;
            log.push_back("dr");
        }
        partBits_ += count;
        if (leave) log.back() += " " + std::to_string(partBits_);
        // Two IDCODEs after a reset.
        if (fpgaIr_ == 0x09 && (!xcf_ || xcfIr_ == 0xFE) && enter && leave) {
            Put(captured, fpgaIdcode, std::min(count, 32));
            if (count >= 64) {
                if (xcf_) {
                    Put(captured + 32, xcfIdcode, 32);
                } else {
                    for (int i = 32; i < count; ++i) captured[i] = bits[i - 32];
                }
            }
            return;
        }
        if (fpgaIr_ == 0x05) {
            // CFG_IN behind the XCF's bypass register when fitted: the FPGA gets the bit
            // the XCF captured (0) first, and the last bit shifted stays in the XCF.
            if (!xcf_) {
                cfgIn.insert(cfgIn.end(), bits, bits + count);
                return;
            }
            if (enter) bypass_ = 0;
            for (int i = 0; i < count; ++i) {
                cfgIn.push_back(bypass_);
                bypass_ = bits[i];
            }
            return;
        }
        if (!xcf_ || fpgaIr_ != 0x3F) return;
        // The XCF's register: past the FPGA's bypass bit.
        const std::uint8_t* in = bits + 1;
        const int n = count - 1;
        switch (xcfIr_) {
            case 0xEB:
                address_ = Value(in, n);
                break;
            case 0xED:
                block_.assign(in, in + n);
                break;
            case 0xE3:
                if (polls_++ >= statusBusyPolls && n >= 3) captured[1 + 2] = 1;
                break;
            case 0xEF: {
                auto found = flash.find(address_);
                for (int i = 0; i < n; ++i)
                    captured[1 + i] = found != flash.end() ? found->second[i] : 1;
                if (address_ == corruptAddress) captured[1] ^= 1;
                break;
            }
            default:
                break;
        }
    }

    bool xcf_;
    std::uint32_t fpgaIr_ = 0x09;
    std::uint32_t xcfIr_ = 0xFE;
    int partBits_ = 0;
    std::uint8_t bypass_ = 0;
    std::uint32_t address_ = 0;
    std::vector<std::uint8_t> block_;
    int polls_ = 0;
    int reloadCaptures_ = 0;  // instruction captures until the load from the flash ends
    bool oldDone_ = false;
};
