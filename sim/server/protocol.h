// What a board server speaks with its one client: remote_bitbang or XVC.
#pragma once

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
    // Takes bytes the client sent and appends the answers to reply. For Malformed, why
    // names the offending request.
    virtual Session Take(const unsigned char* bytes, std::size_t count, std::string& reply,
                         std::string& why) = 0;
};

}  // namespace simboard
