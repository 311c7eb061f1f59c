// One request of a transfer, its redirect not followed, through the system's
// web client: libcurl on Linux (transport_curl.cpp), WinHTTP on Windows
// (transport_winhttp.cpp). The client only carries bytes; the rules of a
// transfer (which redirects are followed, the time of the whole transfer,
// the words of every failure) are the same on both, in transfer.cpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shiftwell/download/transfer.h"

namespace shiftwell::download::transport {

using Clock = std::chrono::steady_clock;

// How long one wait for the connection lasts before the watcher hears
// again: short enough for a window to repaint smoothly.
inline constexpr int kPollMilliseconds = 50;

enum class Fault {
    None,
    StartFailed,             // the client could not be set up for the request
    Protocol,                // not an http or https address
    CannotConnect,           // no connection (detail: the client's words)
    Certificate,             // the server's certificate is refused (detail)
    CertificateAuthorities,  // [download] ca_file cannot be used (detail)
    TimedOut,                // a time limit ran out: the caller tells which
    TooLarge,                // more than limits.maxReplyBytes
    PartialFile,             // the connection ended before the promised length
    Stopped,                 // the watcher stopped the request
    Other,                   // anything else (detail)
};

struct Hop {
    Fault fault = Fault::None;
    std::string detail;
    bool connected = false;  // the connection to the server stood
    long status = 0;         // the HTTP status of the reply
    std::string location;    // the whole address a redirect leads to; empty when none
    std::vector<std::uint8_t> bytes;
};

inline Hop failedHop(Fault fault, std::string detail = {}) {
    Hop hop;
    hop.fault = fault;
    hop.detail = std::move(detail);
    return hop;
}

// Sends a GET for `address` and receives the reply, within the connect
// time-out, the stall check and `deadline`, at most limits.maxReplyBytes,
// asking the watcher (when set) at least every kPollMilliseconds, and once
// more when the reply is complete.
Hop request(const std::string& address, const TransferLimits& limits, Clock::time_point deadline,
            const TransferWatcher& watcher);

}  // namespace shiftwell::download::transport
