// The web client that takes the place of the Internet transfer control's
// OpenURL: the whole reply of an http or https address, held in memory.
//
// Only http and https are fetched, also after a redirect. The connection
// must stand within the connect time-out; a transfer slower than one byte a
// second for the low-speed time is abandoned; a reply larger than the limit
// is refused. The watcher hears of the progress often enough to keep a
// window painted, and may stop the transfer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings.h"

namespace shiftwell::download {

struct TransferLimits {
    long connectTimeoutSeconds = 30;
    long lowSpeedSeconds = 60;
    std::uint64_t maxReplyBytes = 200ull << 20;

    static TransferLimits from(const platform::DownloadSettings& settings);
};

// Error numbers of a failed transfer, in the range the Internet transfer
// control reported its errors in, so that messages read as they always did.
namespace transfer_error {
inline constexpr int kFailed = 35750;            // any other failure of the transfer
inline constexpr int kProtocol = 35753;          // not http or https, also after a redirect
inline constexpr int kCannotConnect = 35754;     // no connection to the server
inline constexpr int kTimedOut = 35761;          // connect time-out or stalled transfer
inline constexpr int kStopped = 35764;           // the watcher stopped the transfer
}  // namespace transfer_error

struct TransferFailure {
    int number = transfer_error::kFailed;
    std::string description;
};

struct TransferResult {
    std::vector<std::uint8_t> bytes;
    std::optional<TransferFailure> failure;  // set when the transfer failed
};

// received and expected (0 when the server did not say) byte counts; returns
// false to stop the transfer.
using TransferWatcher = std::function<bool(std::uint64_t received, std::uint64_t expected)>;

TransferResult fetchReply(const std::string& address, const TransferLimits& limits,
                          const TransferWatcher& watcher = {});

}  // namespace shiftwell::download
