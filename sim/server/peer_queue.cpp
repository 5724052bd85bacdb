// SPDX-License-Identifier: MIT
#include "sim/server/peer_queue.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <linux/unix_diag.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace simboard {
namespace {

// Sends one sock_diag request and copies the payload of its answer into answer; its
// length, or -1 when the kernel had no such socket or no socket diagnostics.
template <class Request>
int AskSockDiag(const Request& request, unsigned char* answer, int room) {
    const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0) return -1;
    struct {
        nlmsghdr header;
        Request body;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.body = request;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    int length = -1;
    if (sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel) == static_cast<ssize_t>(sizeof message)) {
        alignas(nlmsghdr) unsigned char buffer[8192];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        const auto* reply = reinterpret_cast<const nlmsghdr*>(buffer);
        if (n >= static_cast<ssize_t>(sizeof(nlmsghdr)) && NLMSG_OK(reply, n) &&
            reply->nlmsg_type == SOCK_DIAG_BY_FAMILY) {
            length = static_cast<int>(NLMSG_PAYLOAD(reply, 0));
            if (length > room) length = room;
            std::memcpy(answer, NLMSG_DATA(reply), static_cast<std::size_t>(length));
        }
    }
    close(fd);
    return length;
}

// The client's unread bytes of a local TCP connection: its receive queue, which the
// kernel reports for any socket (as `ss` shows it to any user).
bool TcpUnread(int fd, std::uint64_t& unread) {
    sockaddr_in local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
        local.sin_family != AF_INET || peer.sin_family != AF_INET) {
        return false;
    }
    // Ours first: a byte acknowledged between the two looks is then counted twice at
    // worst, never missed.
    int ownQueue = 0;
    if (ioctl(fd, SIOCOUTQ, &ownQueue) != 0 || ownQueue < 0) return false;
    inet_diag_req_v2 request{};
    request.sdiag_family = AF_INET;
    request.sdiag_protocol = IPPROTO_TCP;
    request.idiag_states = ~0u;
    // The client's socket: its address is the source, ours the destination.
    request.id.idiag_sport = peer.sin_port;
    request.id.idiag_dport = local.sin_port;
    request.id.idiag_src[0] = peer.sin_addr.s_addr;
    request.id.idiag_dst[0] = local.sin_addr.s_addr;
    request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    alignas(inet_diag_msg) unsigned char answer[sizeof(inet_diag_msg)];
    if (AskSockDiag(request, answer, sizeof answer) < static_cast<int>(sizeof(inet_diag_msg))) {
        return false;
    }
    inet_diag_msg peerSocket;
    std::memcpy(&peerSocket, answer, sizeof peerSocket);
    unread = static_cast<std::uint64_t>(ownQueue) + peerSocket.idiag_rqueue;
    return true;
}

// The attribute of a unix_diag answer, or null.
const rtattr* FindAttribute(const unsigned char* answer, int length, unsigned short type) {
    int left = length - static_cast<int>(NLMSG_ALIGN(sizeof(unix_diag_msg)));
    const auto* attribute =
        reinterpret_cast<const rtattr*>(answer + NLMSG_ALIGN(sizeof(unix_diag_msg)));
    for (; left > 0 && RTA_OK(attribute, left); attribute = RTA_NEXT(attribute, left)) {
        if (attribute->rta_type == type) return attribute;
    }
    return nullptr;
}

bool AskUnix(std::uint32_t inode, std::uint32_t show, unsigned char* answer, int room,
             int& length) {
    unix_diag_req request{};
    request.sdiag_family = AF_UNIX;
    request.udiag_states = ~0u;
    request.udiag_ino = inode;
    request.udiag_show = show;
    request.udiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.udiag_cookie[1] = INET_DIAG_NOCOOKIE;
    length = AskSockDiag(request, answer, room);
    return length >= static_cast<int>(sizeof(unix_diag_msg));
}

// A Unix stream socket's bytes go straight into the peer's receive queue.
bool UnixUnread(int fd, std::uint64_t& unread) {
    struct stat own {};
    if (fstat(fd, &own) != 0) return false;
    alignas(unix_diag_msg) unsigned char answer[512];
    int length = 0;
    if (!AskUnix(static_cast<std::uint32_t>(own.st_ino), UDIAG_SHOW_PEER, answer, sizeof answer,
                 length)) {
        return false;
    }
    const rtattr* peer = FindAttribute(answer, length, UNIX_DIAG_PEER);
    if (peer == nullptr || RTA_PAYLOAD(peer) < sizeof(std::uint32_t)) return false;
    std::uint32_t peerInode = 0;
    std::memcpy(&peerInode, RTA_DATA(peer), sizeof peerInode);
    if (!AskUnix(peerInode, UDIAG_SHOW_RQLEN, answer, sizeof answer, length)) return false;
    const rtattr* queues = FindAttribute(answer, length, UNIX_DIAG_RQLEN);
    if (queues == nullptr || RTA_PAYLOAD(queues) < sizeof(unix_diag_rqlen)) return false;
    unix_diag_rqlen lengths{};
    std::memcpy(&lengths, RTA_DATA(queues), sizeof lengths);
    unread = lengths.udiag_rqueue;
    return true;
}

}  // namespace

bool UnreadByPeer(int fd, std::uint64_t& unread) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
    if (address.ss_family == AF_INET) return TcpUnread(fd, unread);
    if (address.ss_family == AF_UNIX) return UnixUnread(fd, unread);
    return false;
}

}  // namespace simboard
