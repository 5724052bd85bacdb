// SPDX-License-Identifier: MIT
#include "sim/server/server_options.h"

namespace simboard {
namespace {

// Accepts only ASCII digits, with no sign or spaces, and fails on empty text. The cap of 10
// characters keeps value at most 9,999,999,999, so the multiply never overflows 64 bits before the
// range check. value is written even when false is returned. For example, "65536" with max 65535
// builds 65536 and then fails.
bool ParseDecimal(std::string_view text, std::uint64_t max, std::uint64_t& value) {
    if (text.empty() || text.size() > 10) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value <= max;
}

// A day: more than any session needs, and the seconds stay far inside an int.
constexpr std::uint64_t MaxIdleSeconds = 86400;

// Points at the server's stop flag once Listen has stored it there; the signal handler writes
// through it.
volatile std::sig_atomic_t* StopFlag = nullptr;

// Only stores to a sig_atomic_t, which is all a handler may do safely; the serving loop sees the
// flag after its poll returns.
void OnStopSignal(int) {
    *StopFlag = 1;
}

}  // namespace

// Ties the constants to the "5 s" and "default 60" written in SharedUsage, so changing either one
// breaks the build until the text is updated.
static_assert(StallTimeoutSeconds == 5 && DefaultIdleTimeoutSeconds == 60,
              "the usage text states both bounds");
const char* const SharedUsage =
    "  --unix PATH       listen on a Unix socket at PATH instead; a stale socket there\n"
    "                    is replaced, a live one refused\n"
    "  --idle-timeout S  drop a client that sends nothing for S seconds, or takes S\n"
    "                    seconds over one request; 0 never (default 60)\n"
    "One client at a time; a client that leaves an answer unread for 5 s is dropped.\n"
    "SIGTERM, SIGINT and SIGHUP end the server within a fraction of a second.\n"
    "The address is printed on standard output once the server listens.\n";

// "0" is accepted: OpenTcp binds to it and reports the port the system chose, read back with
// getsockname.
bool ParsePort(std::string_view text, std::uint16_t& port) {
    std::uint64_t value = 0;
    if (!ParseDecimal(text, 65535, value)) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

// "1" fails here, since it is within MaxVectorBytes but below MinVectorBytes (2).
bool ParseVectorBytes(std::string_view text, std::uint32_t& bytes) {
    std::uint64_t value = 0;
    if (!ParseDecimal(text, MaxVectorBytes, value) || value < MinVectorBytes) return false;
    bytes = static_cast<std::uint32_t>(value);
    return true;
}

OptionsResult ParseServerOptions(int argc, char** argv, ServerOptions& options,
                                 std::string& error) {
    // Options are read left to right and a repeated option overwrites the earlier one. --help and
    // --version return at once, so anything after them goes unchecked, while an error before them
    // is still reported.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") return OptionsResult::Help;
        if (arg == "--version") return OptionsResult::Version;
        if (arg == "--xvc") {
            options.xvc = true;
            continue;
        }
        // Every option other than --xvc takes a value. An unknown option, or a valued option in
        // last place, is Malformed, so the usage is printed with the error.
        if (i + 1 >= argc ||
            (arg != "--model" && arg != "--port" && arg != "--unix" && arg != "--vector-bytes" &&
             arg != "--idle-timeout" && arg != "--unread-timeout" && arg != "--flash")) {
            error = "unknown option or missing value: " + std::string(arg);
            return OptionsResult::Malformed;
        }
        // The next argument is taken as the value whatever it looks like. "--port --xvc" therefore
        // gives Invalid from the port check.
        const std::string_view value = argv[++i];
        if (arg == "--model") {
            options.model = value;
        } else if (arg == "--flash") {
            if (value.empty()) {
                error = "--flash needs a file";
                return OptionsResult::Invalid;
            }
            options.flashPath = value;
        } else if (arg == "--port") {
            if (!ParsePort(value, options.port)) {
                error = "--port takes 0 to 65535";
                return OptionsResult::Invalid;
            }
            options.portGiven = true;
        } else if (arg == "--vector-bytes") {
            if (!ParseVectorBytes(value, options.vectorBytes)) {
                error = "--vector-bytes takes " + std::to_string(MinVectorBytes) + " to " +
                        std::to_string(MaxVectorBytes);
                return OptionsResult::Invalid;
            }
            options.vectorBytesGiven = true;
        } else if (arg == "--idle-timeout") {
            std::uint64_t seconds = 0;
            // 0 is accepted here and later means a silent client is never dropped.
            if (!ParseDecimal(value, MaxIdleSeconds, seconds)) {
                error = "--idle-timeout takes 0 to " + std::to_string(MaxIdleSeconds) + " seconds";
                return OptionsResult::Invalid;
            }
            options.idleSeconds = static_cast<int>(seconds);
        } else if (arg == "--unread-timeout") {
            std::uint64_t seconds = 0;
            // Unlike --idle-timeout, 0 is refused.
            if (!ParseDecimal(value, MaxIdleSeconds, seconds) || seconds == 0) {
                error =
                    "--unread-timeout takes 1 to " + std::to_string(MaxIdleSeconds) + " seconds";
                return OptionsResult::Invalid;
            }
            options.unreadSeconds = static_cast<int>(seconds);
        } else {
            // An unset shell variable must not quietly turn into a TCP port.
            if (value.empty()) {
                error = "--unix needs a socket path";
                return OptionsResult::Invalid;
            }
            options.unixPath = value;
            options.unixGiven = true;
        }
    }
    // Checked only after the whole line is read, so the order of --port and --unix does not
    // matter.
    if (options.portGiven && options.unixGiven) {
        error = "give either --port or --unix, not both";
        return OptionsResult::Invalid;
    }
    return OptionsResult::Ok;
}

std::unique_ptr<ListeningSocket> Listen(const ServerOptions& options,
                                        volatile std::sig_atomic_t& stop, std::string& error) {
    // TCP is used unless --unix was given, even when --port was not.
    std::unique_ptr<ListeningSocket> listener =
        !options.unixGiven ? ListeningSocket::OpenTcp(options.port, error)
                           : ListeningSocket::OpenUnix(options.unixPath, error);
    if (!listener) return nullptr;
    // Stored before any handler is installed, so a handler never writes through a null pointer.
    StopFlag = &stop;
    struct sigaction action {};
    // sa_mask and sa_flags stay zero from the value initialisation.
    action.sa_handler = OnStopSignal;  // no SA_RESTART: poll returns and sees the flag
    // A closed terminal (SIGHUP) ends the server as cleanly as Ctrl-C or kill do.
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return listener;
}

int ReadServerOptions(int argc, char** argv, ServerOptions& options, const char* program,
                      void (*printUsage)(std::FILE*)) {
    std::string error;
    switch (ParseServerOptions(argc, argv, options, error)) {
        case OptionsResult::Help:
            printUsage(stdout);
            return 0;
        case OptionsResult::Version:
            std::printf("%s %s\n", program, LAMERO_VERSION);
            return 0;
        case OptionsResult::Malformed:
            printUsage(stderr);
            break;
        case OptionsResult::Invalid:
            break;
        case OptionsResult::Ok:
            // -1 tells the caller to go on serving. 0 and 2 are exit codes.
            return -1;
    }
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return 2;
}

}  // namespace simboard
