// SPDX-License-Identifier: MIT
// The FTDI transport of a build without libftdi1: every call reports the library missing.
#include "jtag/ftdi_transport.h"

namespace {

// Each call that can fail reports NoDriver with the same reason text. Close does nothing, since
// Open never succeeds and nothing is ever held.
class NoFtdiTransport final : public FtdiTransport {
  public:
    FtdiFailure Open(const FtdiTarget&, FtdiChip&, std::string& why) override {
        return Missing(why);
    }
    FtdiFailure Write(const std::uint8_t*, std::size_t, std::string& why) override {
        return Missing(why);
    }
    FtdiFailure Read(std::uint8_t*, std::size_t, int, std::string& why) override {
        return Missing(why);
    }
    void Close() override {}
    // The list is cleared first, so a caller that reads devices after the failure finds no entries
    // left over from an earlier call.
    FtdiFailure List(std::vector<FtdiDeviceInfo>& devices, std::string& why) override {
        devices.clear();
        return Missing(why);
    }

  private:
    static FtdiFailure Missing(std::string& why) {
        why = "this lamero was built without libftdi1";
        return FtdiFailure::NoDriver;
    }
};

}  // namespace

// Each call returns a new object; the caller owns it.
std::unique_ptr<FtdiTransport> MakeFtdiTransport() {
    return std::make_unique<NoFtdiTransport>();
}
