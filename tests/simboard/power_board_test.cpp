// SPDX-License-Identifier: MIT
// lamero-simboard's board wrapper: the flash kept in a file across runs, and the power
// cycle a signal asks for.
#include "sim/server/power_board.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sim/port_board.h"
#include "tests/sim/cable.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The flash's instruction with the FPGA in BYPASS.
void XcfIr(simtest::Cable& cable, std::uint32_t ir) {
    cable.Ir((ir << 6) | 0x3F, 14);
}

class PowerBoardTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/lamero-flashXXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        dir_ = made;
        path_ = dir_ + "/flash.bin";
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string dir_, path_;
    sim::InstantClock clock_;
    volatile std::sig_atomic_t request_ = 0;
};

TEST_F(PowerBoardTest, AProgrammingSessionIsWrittenToTheFileAndReadBackNextRun) {
    std::vector<std::uint8_t> row(512);
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i * 7 + 1);
    {
        auto made = sim::MakeBoard("blank", clock_);
        auto& port = dynamic_cast<sim::PortBoard&>(*made);
        simboard::PowerBoard board(port, request_);
        std::string error;
        ASSERT_TRUE(board.KeepFlashIn(path_, error)) << error;
        EXPECT_FALSE(std::filesystem::exists(path_)) << "nothing written before a change";

        simtest::Cable cable(board);
        cable.GoIdle();
        // ISC_ENABLE with its data, an erase of the sector held to its end, a program
        // held for its time (the FPGA's bypass bit first in each data scan; the board's
        // time is TCK periods).
        XcfIr(cable, sim::kXcfIscEnable);
        cable.Dr(sim::kXcfEnableData << 1, 7);
        XcfIr(cable, sim::kXcfIscAddressShift);
        cable.Dr(1 << 1, 17);
        XcfIr(cable, sim::kXcfIscErase);
        for (std::int64_t i = 0; i <= sim::kXcfEraseNs / sim::kTckPeriodNs; ++i) cable.Step(false);
        XcfIr(cable, sim::kXcfIscDataShift);
        // Into Shift-DR, the row's bits in serial order, out through Update-DR.
        cable.Step(true);
        cable.Step(false);
        cable.Step(false);
        for (std::size_t k = 0; k + 1 < 4096; ++k) {
            cable.ShiftStay((row[k / 8] >> (7 - k % 8)) & 1, 1);
        }
        cable.Tdi((row[511] & 1) != 0);
        cable.Step(true);  // Exit1-DR with the last bit
        cable.Step(true);  // Update-DR
        cable.Step(false);
        XcfIr(cable, sim::kXcfIscAddressShift);
        cable.Dr(0, 16);
        XcfIr(cable, sim::kXcfIscProgram);
        for (std::int64_t i = 0; i <= sim::kXcfEraseNs / sim::kTckPeriodNs; ++i) cable.Step(false);
        EXPECT_FALSE(std::filesystem::exists(path_)) << "written when programming ends";
        XcfIr(cable, sim::kXcfIscDisable);
        const std::vector<std::uint8_t> saved = ReadFile(path_);
        ASSERT_EQ(saved.size(), sim::kXcfBytes);
        EXPECT_TRUE(std::equal(row.begin(), row.end(), saved.begin()));
        EXPECT_EQ(saved[512], 0xFF);
    }
    auto made = sim::MakeBoard("blank", clock_);
    auto& port = dynamic_cast<sim::PortBoard&>(*made);
    simboard::PowerBoard board(port, request_);
    std::string error;
    ASSERT_TRUE(board.KeepFlashIn(path_, error)) << error;
    EXPECT_TRUE(std::equal(row.begin(), row.end(), port.Flash()->Contents().begin()));
}

TEST_F(PowerBoardTest, ARequestedPowerCycleHappensAtTheNextAccess) {
    auto made = sim::MakeBoard("xcf", clock_);
    auto& port = dynamic_cast<sim::PortBoard&>(*made);
    simboard::PowerBoard board(port, request_);
    ASSERT_TRUE(port.Fpga().Done());
    request_ = 1;
    EXPECT_TRUE(port.Fpga().Done()) << "not before an access";
    board.Read(0x379);
    EXPECT_FALSE(port.Fpga().Done()) << "the flash is erased: blank after the power cycle";
    EXPECT_EQ(request_, 0);
}

// What cannot hold the flash is refused at start, with the name and the reason, before
// the server listens: never read without end, waited on, or taken for a file that will
// be written.
TEST_F(PowerBoardTest, WhatCannotHoldTheFlashIsRefusedAtStart) {
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = dir_ + "/large.bin";
    std::ofstream(large, std::ios::binary) << std::string(sim::kXcfBytes + 1, '\xff');
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {dir_, "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {fifo, "is not a regular file"},
        {large, "is larger than the flash"},
        {dir_ + "/missing/flash.bin", "cannot write the flash to"},
        {large + "/flash.bin", "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto made = sim::MakeBoard("blank", clock_);
        simboard::PowerBoard board(dynamic_cast<sim::PortBoard&>(*made), request_);
        std::string error;
        EXPECT_FALSE(board.KeepFlashIn(c.path, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing"));
    // A file of the flash's size is taken, and nothing is left beside it.
    const std::string full = dir_ + "/full.bin";
    std::ofstream(full, std::ios::binary) << std::string(sim::kXcfBytes, '\xff');
    auto made = sim::MakeBoard("blank", clock_);
    simboard::PowerBoard board(dynamic_cast<sim::PortBoard&>(*made), request_);
    std::string error;
    EXPECT_TRUE(board.KeepFlashIn(full, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(full + ".part"));
}

TEST_F(PowerBoardTest, ABoardWithoutTheFlashRefusesAFlashFile) {
    auto made = sim::MakeBoard("fpga", clock_);
    simboard::PowerBoard board(dynamic_cast<sim::PortBoard&>(*made), request_);
    std::string error;
    EXPECT_FALSE(board.KeepFlashIn(path_, error));
    EXPECT_NE(error.find("no"), std::string::npos) << error;
}

}  // namespace
