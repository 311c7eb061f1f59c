/*
 * Fetches a reply over http or https by asking transport::request for one hop at a time and
 * following redirects itself. fetchReply sets one deadline for all hops, refuses addresses off the
 * given origin, and checks each redirect with redirectProblem before following it. describe turns
 * a hop's fault into a numbered TransferFailure whose text names the setting involved. The result
 * carries the last address reached, which callers use as the file's final address.
 */
#include "shiftwell/download/transfer.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "transport.h"

namespace shiftwell::download {
namespace {

using transport::Clock;
using transport::Fault;

// A limit that is a whole number of MiB is shown in MB with the setting's name; for example,
// 10485760 gives "10 MB ...". Any other limit is shown in bytes.
std::string sizeLimitText(std::uint64_t bytes) {
    if (bytes % (1u << 20) == 0) {
        return std::to_string(bytes >> 20) + " MB ([download] max_reply_megabytes)";
    }
    return std::to_string(bytes) + " bytes";
}

constexpr char kProtocolText[] = "Only http and https addresses are fetched, also after a redirect";

// Whether the time of the whole transfer is up; the client's own time-out,
// set to what was left when the request began, may end it a moment before.
bool outOfTime(Clock::time_point deadline) {
    // The 200 ms margin treats a client time-out that ends just before the deadline as the whole
    // transfer running out of time.
    return Clock::now() + std::chrono::milliseconds(200) >= deadline;
}

// Picks the cause of a time-out: the whole transfer's time first, then a missing connection, and
// otherwise a stall.
TransferFailure timedOut(const transport::Hop& hop, const TransferLimits& limits, Clock::time_point deadline) {
    using namespace transfer_error;
    if (outOfTime(deadline)) {
        return {kTimedOut, "The transfer took longer than " + std::to_string(limits.transferTimeoutSeconds) +
                               " seconds ([download] transfer_timeout_seconds)"};
    }
    if (!hop.connected) {
        return {kTimedOut, "No connection within the connect time-out ([download] connect_timeout_seconds = " +
                               std::to_string(limits.connectTimeoutSeconds) + ")"};
    }
    return {kTimedOut, "The transfer stalled: less than one byte a second ([download] low_speed_seconds = " +
                           std::to_string(std::max(1L, limits.lowSpeedSeconds)) + ")"};
}

TransferFailure describe(const transport::Hop& hop, const TransferLimits& limits, Clock::time_point deadline) {
    using namespace transfer_error;
    switch (hop.fault) {
        case Fault::StartFailed:
            return {kFailed, "The web client cannot be started"};
        case Fault::Protocol:
            return {kProtocol, kProtocolText};
        case Fault::CannotConnect:
            return {kCannotConnect, "Unable to connect to remote host: " + hop.detail};
        case Fault::Certificate:
            return {kSecurity, "The server's certificate is refused: " + hop.detail};
        case Fault::CertificateAuthorities:
            return {kSecurity, "The certificate authorities cannot be read ([download] ca_file = " +
                                   limits.caFile + "): " + hop.detail};
        case Fault::TimedOut:
            return timedOut(hop, limits, deadline);
        case Fault::TooLarge:
            return {kFailed, "The reply is larger than " + sizeLimitText(limits.maxReplyBytes)};
        case Fault::PartialFile:
            return {kFailed, "Transferred a partial file"};
        case Fault::Stopped:
            return {kStopped, "The download was stopped"};
        // None and Other fall through to a general failure that carries the transport's own detail
        // text.
        case Fault::None:
        case Fault::Other:
            break;
    }
    return {kFailed, hop.detail};
}

std::string schemeOf(const std::string& address) {
    // The scheme is the origin's text before its first ':'.
    const std::string origin = originOf(address);
    return origin.substr(0, origin.find(':'));
}

// Why a redirect from `from` to `to` is not followed, or nothing.
std::optional<TransferFailure> redirectProblem(const std::string& from, const std::string& to,
                                               const std::string& origin) {
    using namespace transfer_error;
    const std::string scheme = schemeOf(to);
    // Only the target's scheme is checked, so a redirect to any other scheme gets the same text as
    // an unsupported address.
    if (scheme != "http" && scheme != "https") {
        return TransferFailure{kProtocol, kProtocolText};
    }
    // Refuses a step down from https to http; a redirect from http to https is followed.
    if (schemeOf(from) == "https" && scheme == "http") {
        return TransferFailure{kSecurity, "A redirect from https to http is refused (" + to + ")"};
    }
    // With an origin set, every redirect must stay on it.
    if (!origin.empty() && originOf(to) != origin) {
        return TransferFailure{kSecurity, "A redirect to another server is refused here (" + to + ")"};
    }
    return std::nullopt;
}

}  // namespace

TransferLimits TransferLimits::from(const platform::DownloadSettings& settings) {
    TransferLimits limits;
    limits.connectTimeoutSeconds = settings.connectTimeoutSeconds;
    // The low-speed and transfer time-outs are raised to at least 1 second; the connect time-out
    // is copied as set.
    limits.lowSpeedSeconds = std::max(1, settings.lowSpeedSeconds);
    limits.transferTimeoutSeconds = std::max(1, settings.transferTimeoutSeconds);
    // Cast before the shift, so it is done in 64 bits; for example, 64 becomes 67108864.
    limits.maxReplyBytes = static_cast<std::uint64_t>(settings.maxReplyMegabytes) << 20;
    limits.caFile = settings.caFile;
    return limits;
}

TransferResult fetchReply(const std::string& address, const TransferLimits& limits,
                          const TransferWatcher& watcher, const std::string& origin) {
    // One deadline covers every hop, so redirects share the transfer time-out instead of each
    // getting its own.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::seconds(std::max(1L, limits.transferTimeoutSeconds));
    // The starting address is held to the origin as well, not only the redirects.
    if (!origin.empty() && originOf(address) != origin) {
        return {{}, 0, address, TransferFailure{transfer_error::kSecurity,
                                                "The address is not on the server of the file (" + origin + ")"}};
    }
    std::string current = address;
    for (int redirects = 0;; ++redirects) {
        transport::Hop hop = transport::request(current, limits, deadline, watcher);
        if (hop.fault != Fault::None) {
            return {{}, 0, current, describe(hop, limits, deadline)};
        }
        // Any status outside 3xx, or a 3xx without a Location, ends the loop and is returned as
        // the reply with its status and body.
        if (hop.status < 300 || hop.status >= 400 || hop.location.empty()) {
            return {std::move(hop.bytes), hop.status, current, std::nullopt};
        }
        // redirects counts those already followed, so kMaxRedirects redirects are followed and the
        // next one fails.
        if (redirects == kMaxRedirects) {
            return {{}, hop.status, current,
                    TransferFailure{transfer_error::kFailed,
                                    "More than " + std::to_string(kMaxRedirects) + " redirects"}};
        }
        if (auto problem = redirectProblem(current, hop.location, origin)) {
            return {{}, hop.status, current, std::move(problem)};
        }
        // The next hop requests the Location exactly as the server gave it.
        current = hop.location;
    }
}

}  // namespace shiftwell::download
