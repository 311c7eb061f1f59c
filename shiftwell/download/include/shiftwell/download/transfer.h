// The web client that takes the place of the Internet transfer control's
// OpenURL: the whole reply of an http or https address, held in memory.
//
// Only http and https are fetched. A redirect is followed at most
// kMaxRedirects times, to http or https only and never from https down to
// http; a transfer may be held to one origin, redirects included. The
// connection must stand within the connect time-out; a transfer slower than
// one byte a second for the low-speed time is abandoned, and the whole
// transfer, redirects included, must end within the transfer time-out; a
// reply larger than the limit is refused. A reply with an error status is
// still a reply: its status goes with its bytes. The watcher hears of the
// progress often enough to keep a window painted, and may stop the transfer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings.h"

namespace shiftwell::download {

inline constexpr int kMaxRedirects = 5;

struct TransferLimits {
    long connectTimeoutSeconds = 30;
    long lowSpeedSeconds = 60;  // at least 1: the stall check is always on
    long transferTimeoutSeconds = 1800;
    std::uint64_t maxReplyBytes = 200ull << 20;
    std::string caFile;  // certificate authorities for https; empty: the system's

    static TransferLimits from(const platform::DownloadSettings& settings);
};

// Error numbers of a failed transfer, in the range the Internet transfer
// control reported its errors in, so that messages read as they always did.
namespace transfer_error {
inline constexpr int kFailed = 35750;            // any other failure of the transfer
inline constexpr int kProtocol = 35753;          // not http or https, also after a redirect
inline constexpr int kCannotConnect = 35754;     // no connection to the server
inline constexpr int kTimedOut = 35761;          // connect time-out, stall or transfer time-out
inline constexpr int kStopped = 35764;           // the watcher stopped the transfer
inline constexpr int kSecurity = 35755;          // a certificate or a redirect that is refused
}  // namespace transfer_error

struct TransferFailure {
    int number = transfer_error::kFailed;
    std::string description;
};

struct TransferResult {
    std::vector<std::uint8_t> bytes;
    long status = 0;           // the HTTP status of the last reply
    std::string finalAddress;  // the address the reply came from, after redirects
    std::optional<TransferFailure> failure;  // set when the transfer failed
};

// received and expected (0 when the server did not say) byte counts; returns
// false to stop the transfer.
using TransferWatcher = std::function<bool(std::uint64_t received, std::uint64_t expected)>;

// `origin`, when not empty, is the only origin (as originOf gives it) the
// transfer may reach, redirects included.
TransferResult fetchReply(const std::string& address, const TransferLimits& limits,
                          const TransferWatcher& watcher = {}, const std::string& origin = {});

// "scheme://host:port" of an address, scheme and host in lower case and the
// port always written; empty when the address cannot be read.
std::string originOf(const std::string& address);

}  // namespace shiftwell::download
