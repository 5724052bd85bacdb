// SPDX-License-Identifier: MIT
// How many bytes the server has sent to its client that the client has not read yet,
// asked of the kernel's socket diagnostics: the only view a sender has of what its peer
// took while the kernel's buffers still have room.
#pragma once

#include <cstdint>

namespace simboard {

// For a connected TCP socket on this machine (the client's end is a local socket) or a
// Unix stream socket: the bytes written on fd that the peer has not read, those still in
// fd's own send queue included. False when the kernel cannot tell (no socket
// diagnostics, the peer gone).
bool UnreadByPeer(int fd, std::uint64_t& unread);

}  // namespace simboard
