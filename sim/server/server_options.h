// SPDX-License-Identifier: MIT
// The command line shared by the board servers (lamero-simboard, lamero-rtlboard), and
// the listening socket it asks for.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "sim/server/socket_server.h"

namespace simboard {

// The XVC protocol's own port.
inline constexpr std::uint16_t DefaultXvcPort = 2542;
// The shortest vector an XVC client can work with: a few bytes for TMS and TDI each.
inline constexpr std::uint32_t MinVectorBytes = 2;
inline constexpr std::uint32_t MaxVectorBytes = 1u << 24;

//   --model NAME  --xvc  --vector-bytes N  --port N | --unix PATH  --idle-timeout S  --help
//   --unread-timeout S  --flash FILE
struct ServerOptions {
    std::string model;
    std::string flashPath;  // --flash FILE (lamero-simboard): the flash's contents
    bool xvc = false;
    std::uint32_t vectorBytes = 0;
    bool vectorBytesGiven = false;
    std::uint16_t port = 0;
    bool portGiven = false;
    std::string unixPath;
    bool unixGiven = false;
    int idleSeconds = DefaultIdleTimeoutSeconds;  // 0: a silent client is never dropped
    // --unread-timeout S, left out of the usage: tests shorten the bound with it.
    int unreadSeconds = StallTimeoutSeconds;
    bool help = false;
};

enum class OptionsResult {
    Ok,
    Help,       // --help: print the usage and end
    Version,    // --version: print the program and its version and end
    Malformed,  // an unknown option or a missing value: print the usage, then the error
    Invalid,    // a value out of range or options that do not go together
};

// Reads the command line over options, which hold the defaults. For Malformed and
// Invalid, error says what is wrong.
OptionsResult ParseServerOptions(int argc, char** argv, ServerOptions& options, std::string& error);

// ParseServerOptions as a server's main wants it: on --help the usage on standard output
// and 0; on an error the usage (for a malformed line) and "program: error" on standard
// error and 2; -1 to go on.
int ReadServerOptions(int argc, char** argv, ServerOptions& options, const char* program,
                      void (*printUsage)(std::FILE*));

// A TCP port number, 0 to 65535, in decimal digits only.
bool ParsePort(std::string_view text, std::uint16_t& port);
// An XVC vector size, MinVectorBytes to MaxVectorBytes, in decimal digits only.
bool ParseVectorBytes(std::string_view text, std::uint32_t& bytes);

// The lines of --help for the options every board server shares, from --port on.
extern const char* const SharedUsage;

// The limits of Serve the options ask for.
inline ServeLimits Limits(const ServerOptions& options) {
    return ServeLimits{options.idleSeconds, options.unreadSeconds};
}

// Opens the socket the options ask for and lets SIGHUP, SIGINT and SIGTERM set stop; null
// with the reason in error.
std::unique_ptr<ListeningSocket> Listen(const ServerOptions& options,
                                        volatile std::sig_atomic_t& stop, std::string& error);

}  // namespace simboard
