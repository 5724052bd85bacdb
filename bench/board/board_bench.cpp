// SPDX-License-Identifier: MIT
// Board transfers of one frame: the 1024-word coefficient image written to MEM_COEF and
// the 512-word result read from MEM_OUTPUT, each measured three ways:
//   Sim     through the simulated board attached as the port (what --simulate runs);
//   Host    through a back-end that does nothing: the host side's own cost;
//   Replay  the same port accesses, recorded once, fed straight into Board::Read/Write:
//           the simulator's own cost.
// Sim minus Replay is what the host adds per access on top of the simulator.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "board/board.h"
#include "board/board_testing.h"
#include "board/detect.h"
#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "port/port_testing.h"
#include "sim/sim.h"
#include "tests/board/board_reset.h"

namespace {

struct Access {
    bool write;
    std::uint16_t addr;
    std::uint8_t data;
};
std::vector<Access> Recorded;

std::uint8_t RecordRead(std::uint16_t port) {
    const std::uint8_t v = sim::AttachedRead(port);
    Recorded.push_back({false, port, v});
    return v;
}
void RecordWrite(std::uint16_t port, std::uint8_t value) {
    Recorded.push_back({true, port, value});
    sim::AttachedWrite(port, value);
}
std::uint8_t NoRead(std::uint16_t) {
    return 0;
}
void NoWrite(std::uint16_t, std::uint8_t) {}

enum class Op { WriteCoef, ReadResult };
enum class Path { Sim, Host, Replay };

std::vector<std::int16_t> Buffer(1024);

void RunOp(Op op) {
    if (op == Op::WriteCoef) {
        BoardWriteBlock(MEM_COEF, 0, 1024, Buffer.data());
    } else {
        BoardReadBlock(MEM_OUTPUT, 0, 512, Buffer.data());
    }
}

void BM_Transfer(benchmark::State& state, Op op, Path path, const char* model) {
    const int words = op == Op::WriteCoef ? 1024 : 512;
    for (int i = 0; i < 1024; ++i) Buffer[i] = static_cast<std::int16_t>(i * 77);
    sim::InstantClock clock;
    std::unique_ptr<sim::Board> board = sim::MakeBoard(model, clock);
    ResetBoardStackForTest();
    sim::SetAttachedBoard(board.get());
    InstallPortPairForTest(sim::AttachedRead, sim::AttachedWrite);
    SelectParallelPort(0x378);
    TapReset();
    if (DetectBoard().outcome != Detected::Ready) {
        state.SkipWithError("the simulated board was not detected");
        return;
    }
    // One run recorded: the access count, and the sequence Replay feeds the board.
    Recorded.clear();
    InstallPortPairForTest(RecordRead, RecordWrite);
    RunOp(op);
    const auto accesses = static_cast<double>(Recorded.size());

    if (path == Path::Sim) {
        InstallPortPairForTest(sim::AttachedRead, sim::AttachedWrite);
        for (auto _ : state) {
            RunOp(op);
            benchmark::ClobberMemory();
        }
    } else if (path == Path::Host) {
        InstallPortPairForTest(NoRead, NoWrite);
        for (auto _ : state) {
            RunOp(op);
            benchmark::ClobberMemory();
        }
    } else {
        sim::Board& b = *board;
        for (auto _ : state) {
            for (const Access& a : Recorded) {
                if (a.write) {
                    b.Write(a.addr, a.data);
                } else {
                    benchmark::DoNotOptimize(b.Read(a.addr));
                }
            }
        }
    }
    using benchmark::Counter;
    state.counters["accesses/word"] = accesses / words;
    state.counters["s/word"] =
        Counter(words, Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["s/access"] =
        Counter(accesses, Counter::kIsIterationInvariantRate | Counter::kInvert);
    sim::SetAttachedBoard(nullptr);
    ResetBoardStackForTest();
}

BENCHMARK_CAPTURE(BM_Transfer, WriteCoef_Sim_xcf, Op::WriteCoef, Path::Sim, "xcf");
BENCHMARK_CAPTURE(BM_Transfer, WriteCoef_Replay_xcf, Op::WriteCoef, Path::Replay, "xcf");
BENCHMARK_CAPTURE(BM_Transfer, WriteCoef_Host_xcf, Op::WriteCoef, Path::Host, "xcf");
BENCHMARK_CAPTURE(BM_Transfer, ReadResult_Sim_xcf, Op::ReadResult, Path::Sim, "xcf");
BENCHMARK_CAPTURE(BM_Transfer, ReadResult_Replay_xcf, Op::ReadResult, Path::Replay, "xcf");
BENCHMARK_CAPTURE(BM_Transfer, ReadResult_Host_xcf, Op::ReadResult, Path::Host, "xcf");
BENCHMARK_CAPTURE(BM_Transfer, WriteCoef_Sim_fpga, Op::WriteCoef, Path::Sim, "fpga");
BENCHMARK_CAPTURE(BM_Transfer, ReadResult_Sim_fpga, Op::ReadResult, Path::Sim, "fpga");

}  // namespace
