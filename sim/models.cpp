// SPDX-License-Identifier: MIT
#include <charconv>

#include "sim/port_board.h"
#include "sim/sim.h"

namespace sim {
namespace {

// The fault count of the plain "unplug" model, which matches the 5 in that model's description
// text.
constexpr std::int64_t kDefaultUnplugAfter = 5;
// Upper bound for the N of "unplug:N"; a larger N makes MakeBoard return null.
constexpr std::int64_t kMaxUnplugAfter = 1000000000;

struct Model {
    const char* name;
    const char* description;
    BoardConfig config;
};

// Starts from a default BoardConfig and applies one edit, so each table entry differs from the
// default board only in the fields its lambda sets.
BoardConfig Config(void (*edit)(BoardConfig&)) {
    BoardConfig c;
    edit(c);
    return c;
}

// Built once on first call and kept for the process; this order is also the order Models() lists.
const std::vector<Model>& ModelTable() {
    static const std::vector<Model> kModels = {
        {"xcf", "XCF flash and Spartan3 FPGA configured with the FFT design", BoardConfig{}},
        {"fpga", "Spartan3 FPGA alone, configured with the FFT design",
         Config([](BoardConfig& c) { c.withXcf = false; })},
        {"nobulk",
         "XCF flash and Spartan3 FPGA with the FFT design, without its USER2 bulk register",
         Config([](BoardConfig& c) { c.bulk = false; })},
        {"blank", "XCF flash and a blank Spartan3 FPGA (DONE low)",
         Config([](BoardConfig& c) { c.configured = false; })},
        {"otherdesign", "XCF flash and Spartan3 FPGA configured with some other design",
         Config([](BoardConfig& c) { c.design = BoardConfig::Design::Other; })},
        {"empty", "nothing connected: the port reads all ones",
         Config([](BoardConfig& c) { c.present = false; })},
        {"tdo-low", "the default board with its TDO line stuck low",
         Config([](BoardConfig& c) { c.tdoStuckLow = true; })},
        {"hang", "the default board whose design never clears busy after a start",
         Config([](BoardConfig& c) { c.neverFinishes = true; })},
        {"unplug", "the default board, unplugged after 5 transforms (unplug:N after N)",
         Config([](BoardConfig& c) { c.unplugAfter = kDefaultUnplugAfter; })},
    };
    return kModels;
}

}  // namespace

// Copies only each model's name and description from ModelTable, once, in the same order.
const std::vector<ModelInfo>& Models() {
    static const std::vector<ModelInfo> kInfo = [] {
        std::vector<ModelInfo> v;
        for (const Model& m : ModelTable()) v.push_back({m.name, m.description});
        return v;
    }();
    return kInfo;
}

std::unique_ptr<Board> MakeBoard(std::string_view model, Clock& clock, std::uint16_t base) {
    constexpr std::string_view kUnplugPrefix = "unplug:";
    // The colon is required, so "unplug" alone falls through to the table entry with its default
    // of 5.
    if (model.starts_with(kUnplugPrefix)) {
        const std::string_view digits = model.substr(kUnplugPrefix.size());
        std::int64_t n = -1;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // Rejects "unplug:" (empty), "unplug:7x" (trailing text), "unplug:-3" (negative) and
        // "unplug:+5" (from_chars fails); "unplug:7" gives a default board with unplugAfter 7.
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || n < 0 ||
            n > kMaxUnplugAfter) {
            return nullptr;
        }
        BoardConfig c;
        c.unplugAfter = n;
        return std::make_unique<PortBoard>(clock, base, c);
    }
    // Names must match exactly.
    for (const Model& m : ModelTable()) {
        if (model == m.name) return std::make_unique<PortBoard>(clock, base, m.config);
    }
    // Callers such as the InpOut library treat null as an empty socket.
    return nullptr;
}

}  // namespace sim
