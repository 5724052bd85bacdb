#include "sim/server/power_board.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace simboard {

bool PowerBoard::KeepFlashIn(const std::string& path, std::string& error) {
    sim::XcfFlash* flash = board_.Flash();
    if (flash == nullptr) {
        error = "--flash needs a board with the flash (this model has none)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (in) {
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        if (in.bad()) {
            error = "cannot read " + path;
            return false;
        }
        flash->SetContents(bytes);
        // The board powers up from the flash, as a real one does.
        board_.PowerCycle();
    }
    path_ = path;
    flash->SetOnChanged([this] { Save(); });
    return true;
}

void PowerBoard::Save() {
    // Written beside the file and renamed over it, so a reader never sees half of it.
    const std::string staged = path_ + ".part";
    const std::vector<std::uint8_t>& bytes = board_.Flash()->Contents();
    std::FILE* f = std::fopen(staged.c_str(), "wb");
    const bool ok = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f != nullptr && std::fclose(f) == 0 && ok &&
        std::rename(staged.c_str(), path_.c_str()) == 0) {
        return;
    }
    std::fprintf(stderr, "lamero-simboard: cannot write the flash to %s\n", path_.c_str());
}

}  // namespace simboard
