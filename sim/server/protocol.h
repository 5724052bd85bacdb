// SPDX-License-Identifier: MIT
// What a board server speaks with its one client: remote_bitbang or XVC.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>

namespace simboard {

enum class Session {
    Open,       // wait for more from the client
    Ended,      // the client ended the session itself
    Malformed,  // the client sent something that is no request; the reason is given
};

class ClientProtocol {
  public:
    virtual ~ClientProtocol() = default;
    // A new client: whatever a previous one left half-sent is forgotten.
    virtual void Connected() {}
    // The server's stop flag: a protocol whose one request can take long (a long shift
    // through a slow target) gives it up once the flag is set, as Malformed.
    void WatchStop(const volatile std::sig_atomic_t* stop) { stop_ = stop; }
    // Takes bytes the client sent and appends the answers to reply. For Malformed, why
    // names the offending request.
    virtual Session Take(const unsigned char* bytes, std::size_t count, std::string& reply,
                         std::string& why) = 0;
    // The bytes of a request begun and not yet finished: the server bounds how long one
    // request may take to arrive.
    virtual std::size_t UnfinishedBytes() const { return 0; }

  protected:
    bool StopRequested() const { return stop_ != nullptr && *stop_ != 0; }

  private:
    const volatile std::sig_atomic_t* stop_ = nullptr;
};

}  // namespace simboard
