#include "sim/server/server_options.h"

namespace simboard {
namespace {

bool ParseDecimal(std::string_view text, std::uint64_t max, std::uint64_t& value) {
    if (text.empty() || text.size() > 10) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value <= max;
}

volatile std::sig_atomic_t* StopFlag = nullptr;

void OnStopSignal(int) {
    *StopFlag = 1;
}

}  // namespace

bool ParsePort(std::string_view text, std::uint16_t& port) {
    std::uint64_t value = 0;
    if (!ParseDecimal(text, 65535, value)) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

bool ParseVectorBytes(std::string_view text, std::uint32_t& bytes) {
    std::uint64_t value = 0;
    if (!ParseDecimal(text, MaxVectorBytes, value) || value < MinVectorBytes) return false;
    bytes = static_cast<std::uint32_t>(value);
    return true;
}

OptionsResult ParseServerOptions(int argc, char** argv, ServerOptions& options,
                                 std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") return OptionsResult::Help;
        if (arg == "--xvc") {
            options.xvc = true;
            continue;
        }
        if (i + 1 >= argc ||
            (arg != "--model" && arg != "--port" && arg != "--unix" && arg != "--vector-bytes")) {
            error = "unknown option or missing value: " + std::string(arg);
            return OptionsResult::Malformed;
        }
        const std::string_view value = argv[++i];
        if (arg == "--model") {
            options.model = value;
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
        } else {
            options.unixPath = value;
        }
    }
    if (options.portGiven && !options.unixPath.empty()) {
        error = "give either --port or --unix, not both";
        return OptionsResult::Invalid;
    }
    return OptionsResult::Ok;
}

std::unique_ptr<ListeningSocket> Listen(const ServerOptions& options,
                                        volatile std::sig_atomic_t& stop, std::string& error) {
    std::unique_ptr<ListeningSocket> listener =
        options.unixPath.empty() ? ListeningSocket::OpenTcp(options.port, error)
                                 : ListeningSocket::OpenUnix(options.unixPath, error);
    if (!listener) return nullptr;
    StopFlag = &stop;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;  // no SA_RESTART: poll returns and sees the flag
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return listener;
}

}  // namespace simboard
