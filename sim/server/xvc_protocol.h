// SPDX-License-Identifier: MIT
// The XVC 1.0 (virtual cable) protocol, played onto one JTAG target bit by bit.
//
//   getinfo:                                  -> "xvcServer_v1.0:<vector bytes>\n"
//   settck:<period ns, 4 bytes LE>            -> the period granted, 4 bytes LE
//   shift:<bits, 4 bytes LE><TMS><TDI>        -> the TDO bytes
//
// Vectors go least significant bit first, one TCK cycle per bit; each vector takes
// (bits + 7) / 8 bytes. The announced size covers the TMS and TDI vectors of one shift
// together, as the reference server and its clients count it.
#pragma once

#include <cstdint>
#include <string>

#include "sim/server/jtag_target.h"
#include "sim/server/protocol.h"

namespace simboard {

class XvcProtocol final : public ClientProtocol {
  public:
    // The target must outlive the protocol. vectorBytes is announced and enforced.
    XvcProtocol(JtagTarget& target, std::uint32_t vectorBytes);

    void Connected() override { pending_.clear(); }
    Session Take(const unsigned char* bytes, std::size_t count, std::string& reply,
                 std::string& why) override;
    std::size_t UnfinishedBytes() const override { return pending_.size(); }

  private:
    // Handles the request at the front of pending_ from offset at; returns the bytes it
    // took, 0 while the request is incomplete.
    std::size_t Handle(std::size_t at, std::string& reply, std::string& why, Session& session);

    JtagTarget& target_;
    std::uint32_t vectorBytes_;
    std::string pending_;  // what the client sent that is not yet a whole request
};

// The vector size lamero-simboard announces unless told otherwise: a whole 1024-word block
// write fits one shift.
inline constexpr std::uint32_t DefaultXvcVectorBytes = 16384;

}  // namespace simboard
