// The transport over libcurl: one easy handle per request, driven through a
// multi handle so that the watcher is asked between short waits.
#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "transport.h"

namespace shiftwell::download {
namespace {

// Each deleter hands its libcurl handle to the matching cleanup call, so a handle is released on
// every return path of its owner, early ones included.
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Multi = std::unique_ptr<CURLM, MultiDeleter>;

// curl_global_init runs only once per process however many requests start, and std::call_once
// makes any other caller wait until that first call has finished.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Reception collects the body for receive: limit is copied from limits.maxReplyBytes, and tooLarge
// records that the cap, not the server, ended the transfer, so that failed reports TooLarge
// instead of libcurl's write error.
struct Reception {
    std::uint64_t limit = 0;
    std::vector<std::uint8_t> bytes;
    bool tooLarge = false;
};

// receive is libcurl's write callback, and size * count is the length of this chunk. With limit
// 1000, 900 bytes held and a chunk of 200, 1100 > 1000, so the chunk is refused whole and nothing
// of it is kept.
std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
    auto& reception = *static_cast<Reception*>(user);
    const std::size_t length = size * count;
    if (reception.bytes.size() + length > reception.limit) {
        reception.tooLarge = true;
        return 0;  // refused: libcurl ends the transfer
    }
    reception.bytes.insert(reception.bytes.end(), data, data + length);
    return length;
}

// One request, redirects not followed: the caller decides on each.
Easy makeRequest(const std::string& address, const TransferLimits& limits, long timeoutMilliseconds,
                 Reception& reception, char* errorText) {
    // A null handle goes back as it is, and request turns it into StartFailed.
    Easy easy(curl_easy_init());
    if (!easy) {
        return easy;
    }
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, address.c_str());
    // Any other scheme ends with CURLE_UNSUPPORTED_PROTOCOL, which failed maps to Fault::Protocol.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A 3xx reply comes back as it is; request reads its target from CURLINFO_REDIRECT_URL.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
    // The stall check: fewer than 1 byte per second over lowSpeedSeconds (at least 1) ends the
    // transfer as timed out.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, limits.lowSpeedSeconds));
    // The whole request may last only until the deadline. A deadline already past gives 0 or less,
    // which is raised to 1 ms so that it times out at once, since 0 would mean no limit.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, timeoutMilliseconds));
    // A reply whose announced length exceeds the cap is refused before its body arrives; receive
    // catches replies that announce no length.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxReplyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &reception);
    // libcurl writes its text into the caller's CURL_ERROR_SIZE buffer on failure, so that buffer
    // has to outlive every use of the handle.
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
    // Without a ca_file, libcurl keeps its default authorities.
    if (!limits.caFile.empty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, limits.caFile.c_str());
    }
    return easy;
}

// libcurl reports an unknown length as -1; both unknown and 0 become 0, the value the watcher
// receives when no length is known.
std::uint64_t expectedBytes(CURL* easy) {
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length > 0 ? static_cast<std::uint64_t>(length) : 0;
}

// code starts as a failure, so a multi loop that breaks on a multi error before any done message
// still ends as a failed transfer.
struct Performed {
    CURLcode code = CURLE_RECV_ERROR;
    bool stopped = false;
};

Performed perform(CURL* easy, const Reception& reception, const TransferWatcher& watcher) {
    Performed performed;
    // The multi handle belongs to this call alone; the easy handle is removed from it before each
    // return, so request can still query and free it.
    Multi multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) {
        performed.code = CURLE_FAILED_INIT;
        return performed;
    }
    int running = 1;
    // curl_multi_perform advances the transfer without blocking. While the transfer runs, the
    // watcher is asked after each step and curl_multi_poll waits at most kPollMilliseconds, so the
    // watcher is heard between short waits.
    while (running > 0) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            break;
        }
        if (running > 0 && watcher && !watcher(reception.bytes.size(), expectedBytes(easy))) {
            // A stop removes the handle without reading any result; request checks stopped before
            // the code.
            curl_multi_remove_handle(multi.get(), easy);
            performed.stopped = true;
            return performed;
        }
        if (running > 0) {
            curl_multi_poll(multi.get(), nullptr, 0, transport::kPollMilliseconds, nullptr);
        }
    }
    int queued = 0;
    // Only one easy handle is attached, so at most one done message carries the result.
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE) {
            performed.code = message->data.result;
        }
    }
    // The last word on a finished transfer counts too: a stop asked for
    // there leaves nothing to place.
    if (watcher && performed.code == CURLE_OK && !watcher(reception.bytes.size(), expectedBytes(easy))) {
        performed.stopped = true;
    }
    curl_multi_remove_handle(multi.get(), easy);
    return performed;
}

// Maps a libcurl result to a Fault. The detail is libcurl's error buffer when it was filled, else
// the generic text. TooLarge is tested first because a refused write arrives as a write error, not
// as CURLE_FILESIZE_EXCEEDED.
transport::Hop failed(CURLcode code, CURL* easy, const Reception& reception, const std::string& errorText) {
    using transport::Fault;
    transport::Hop hop;
    hop.detail = errorText.empty() ? curl_easy_strerror(code) : errorText;
    if (reception.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        hop.fault = Fault::TooLarge;
        return hop;
    }
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
            hop.fault = Fault::Protocol;
            break;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
            hop.fault = Fault::CannotConnect;
            // For connection failures the detail is the generic text, the same words the WinHTTP
            // transport gives.
            hop.detail = curl_easy_strerror(code);
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
            hop.fault = Fault::Certificate;
            break;
        case CURLE_SSL_CACERT_BADFILE:
            hop.fault = Fault::CertificateAuthorities;
            break;
        // The connect time, zero until a connection stood, tells whether the time-out struck
        // before or after connecting.
        case CURLE_OPERATION_TIMEDOUT: {
            curl_off_t connected = 0;
            curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
            hop.fault = Fault::TimedOut;
            hop.connected = connected != 0;
            break;
        }
        case CURLE_PARTIAL_FILE:
            hop.fault = Fault::PartialFile;
            break;
        // Unlisted results get the generic text too.
        default:
            hop.fault = Fault::Other;
            hop.detail = curl_easy_strerror(code);
            break;
    }
    return hop;
}

}  // namespace

std::string originOf(const std::string& address) {
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
        return {};
    }
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    std::string origin;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(url.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(url.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        origin = std::string(scheme) + "://" + host + ":" + port;
        std::transform(origin.begin(), origin.end(), origin.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    // curl_free of a null pointer does nothing, so all three are freed whichever get failed.
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    return origin;
}

namespace transport {

Hop request(const std::string& address, const TransferLimits& limits, Clock::time_point deadline,
            const TransferWatcher& watcher) {
    initialiseOnce();
    // Milliseconds until the deadline; this may be negative, which makeRequest raises to 1.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    Reception reception;
    reception.limit = limits.maxReplyBytes;
    // Zeroed so that the text is empty when libcurl writes nothing, which failed tests for.
    char errorText[CURL_ERROR_SIZE] = {};
    Easy easy = makeRequest(address, limits, static_cast<long>(left), reception, errorText);
    if (!easy) {
        return failedHop(Fault::StartFailed);
    }
    const Performed performed = perform(easy.get(), reception, watcher);
    // A stop outranks the result, so a stop asked for after a successful transfer discards the
    // reply.
    if (performed.stopped) {
        return failedHop(Fault::Stopped);
    }
    if (performed.code != CURLE_OK) {
        return failed(performed.code, easy.get(), reception, errorText);
    }
    Hop hop;
    // The transfer completed, so a connection stood.
    hop.connected = true;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &hop.status);
    const char* location = nullptr;
    // With redirects not followed, libcurl still gives the absolute address a Location leads to,
    // or null when there is none. The text belongs to the easy handle, which is freed on return,
    // so it is copied first.
    curl_easy_getinfo(easy.get(), CURLINFO_REDIRECT_URL, &location);
    if (location != nullptr) {
        hop.location = location;
    }
    hop.bytes = std::move(reception.bytes);
    return hop;
}

}  // namespace transport
}  // namespace shiftwell::download
