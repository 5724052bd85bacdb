// SPDX-License-Identifier: MIT
#include "config/bit_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// The fixed start: the length 9, nine bytes of the generator's own, then 1 and 'a'.
constexpr std::uint8_t Preamble[] = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F,
                                     0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
// The sync word comes after a few pad words; it must show within this many bytes.
constexpr std::size_t SyncSearchBytes = 64;

class Reader {
  public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool Has(std::size_t n) const { return bytes_.size() - at_ >= n; }
    std::uint8_t Byte() { return bytes_[at_++]; }
    std::uint32_t Big(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | bytes_[at_++];
        return v;
    }
    std::size_t At() const { return at_; }
    std::size_t Left() const { return bytes_.size() - at_; }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

}  // namespace

BitFileProblem ParseBitFile(const std::vector<std::uint8_t>& bytes, BitFile& file) {
    file = BitFile{};
    if (bytes.size() < std::size(Preamble) ||
        !std::equal(std::begin(Preamble), std::end(Preamble), bytes.begin()))
        return BitFileProblem::NotBitFile;
    Reader in(bytes);
    for (std::size_t i = 0; i < std::size(Preamble); ++i) in.Byte();
    // Fields 'a' to 'd' are strings with a 16-bit length, in this order; 'e' holds the
    // bitstream with a 32-bit length.
    std::string* const strings[] = {&file.design, &file.part, &file.date, &file.time};
    for (int field = 0; field < 4; ++field) {
        if (!in.Has(3)) return BitFileProblem::Cut;
        if (in.Byte() != 'a' + field) return BitFileProblem::NotBitFile;
        const std::uint32_t length = in.Big(2);
        if (!in.Has(length)) return BitFileProblem::Cut;
        std::string text;
        for (std::uint32_t i = 0; i < length; ++i) text.push_back(static_cast<char>(in.Byte()));
        while (!text.empty() && text.back() == '\0') text.pop_back();
        *strings[field] = text;
    }
    if (!in.Has(5)) return BitFileProblem::Cut;
    if (in.Byte() != 'e') return BitFileProblem::NotBitFile;
    const std::uint32_t length = in.Big(4);
    if (in.Left() < length) return BitFileProblem::Cut;
    // Anything after the announced bitstream is not what the generator writes.
    if (in.Left() > length || length == 0) return BitFileProblem::NotBitFile;
    file.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(in.At()), bytes.end());
    if (!IsXc3s200Part(file.part)) return BitFileProblem::WrongPart;

    // The FPGA finds the sync word bit by bit; the generator puts it on a byte boundary.
    std::uint32_t word = 0;
    const std::size_t search = std::min(file.data.size(), SyncSearchBytes);
    for (std::size_t i = 0; i < search; ++i) {
        word = (word << 8) | file.data[i];
        if (i >= 3 && word == SyncWord) return BitFileProblem::None;
    }
    return BitFileProblem::NoSyncWord;
}

BitFileProblem ReadBitFile(const std::string& path, BitFile& file) {
    file = BitFile{};
    // Only a regular file is opened: a named pipe's open waits for a writer, and a device
    // such as /dev/zero never ends.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::directory) return BitFileProblem::Folder;
    if (status.type() == std::filesystem::file_type::not_found || error)
        return BitFileProblem::Unreadable;
    if (status.type() != std::filesystem::file_type::regular) return BitFileProblem::NotAFile;
    std::ifstream in(path, std::ios::binary);
    if (!in) return BitFileProblem::Unreadable;
    // One byte more than the longest file tells a longer one.
    std::vector<std::uint8_t> bytes(MaxBitFileBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return BitFileProblem::Unreadable;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > MaxBitFileBytes) return BitFileProblem::TooLarge;
    return ParseBitFile(bytes, file);
}

StartupClock BitStartupClock(const BitFile& file) {
    // Packets after the sync word (the configuration guide's packet header tables): type 1
    // headers carry the type in bits 31-29 (001), the opcode in 28-27 (10: write), the
    // register in 26-13 and the word count in 10-0; type 2 (010) a longer count for the
    // register before. COR is register 9; its bits 16-15 select the start-up clock
    // (00 CCLK, 01 user clock, 1x JTAG clock). It is written before the frames (FDRI,
    // register 2), where the search ends.
    constexpr std::uint32_t Cor = 9;
    constexpr std::uint32_t Fdri = 2;
    const std::vector<std::uint8_t>& data = file.data;
    const auto wordAt = [&](std::size_t at) {
        return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
               (std::uint32_t{data[at + 2]} << 8) | data[at + 3];
    };
    std::size_t at = 0;
    while (at + 4 <= data.size() && wordAt(at) != SyncWord) ++at;
    for (at += 4; at + 4 <= data.size();) {
        const std::uint32_t header = wordAt(at);
        at += 4;
        if (header >> 29 != 1) break;
        const std::uint32_t reg = (header >> 13) & 0x3FFF;
        const std::uint32_t count = header & 0x7FF;
        const bool write = ((header >> 27) & 3) == 2;
        if (write && reg == Fdri) break;
        if (write && reg == Cor && count >= 1 && at + 4 <= data.size()) {
            switch ((wordAt(at) >> 15) & 3) {
                case 0:
                    return StartupClock::Cclk;
                case 1:
                    return StartupClock::UserClk;
                default:
                    return StartupClock::Jtag;
            }
        }
        at += 4 * std::size_t{count};
    }
    return StartupClock::Unknown;
}

bool IsXc3s200Part(const std::string& part) {
    std::string name;
    for (const char c : part)
        name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (name.starts_with("xc")) name.erase(0, 2);
    if (!name.starts_with("3s200")) return false;
    const std::string package = name.substr(5);
    // The XC3S200's packages; "3s200a..." and "3s2000" are other parts.
    if (package.empty()) return true;
    for (const char* known : {"vq", "tq", "pq", "ft"}) {
        if (package.starts_with(known)) return true;
    }
    return false;
}
