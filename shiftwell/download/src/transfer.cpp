#include "shiftwell/download/transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

namespace shiftwell::download {
namespace {

// How long one wait for the socket lasts before the watcher hears again:
// short enough for a window to repaint smoothly.
constexpr int kPollMilliseconds = 50;

using Clock = std::chrono::steady_clock;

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

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Reception {
    std::uint64_t limit = 0;
    std::vector<std::uint8_t> bytes;
    bool tooLarge = false;
};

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
    Easy easy(curl_easy_init());
    if (!easy) {
        return easy;
    }
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, address.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, limits.lowSpeedSeconds));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, timeoutMilliseconds));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxReplyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &reception);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
    if (!limits.caFile.empty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, limits.caFile.c_str());
    }
    return easy;
}

std::string sizeLimitText(std::uint64_t bytes) {
    if (bytes % (1u << 20) == 0) {
        return std::to_string(bytes >> 20) + " MB ([download] max_reply_megabytes)";
    }
    return std::to_string(bytes) + " bytes";
}

struct Hop {
    CURLcode code = CURLE_RECV_ERROR;
    bool stopped = false;
};

std::uint64_t expectedBytes(CURL* easy) {
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length > 0 ? static_cast<std::uint64_t>(length) : 0;
}

Hop perform(CURL* easy, const Reception& reception, const TransferWatcher& watcher) {
    Hop hop;
    Multi multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) {
        hop.code = CURLE_FAILED_INIT;
        return hop;
    }
    int running = 1;
    while (running > 0) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            break;
        }
        if (running > 0 && watcher && !watcher(reception.bytes.size(), expectedBytes(easy))) {
            curl_multi_remove_handle(multi.get(), easy);
            hop.stopped = true;
            return hop;
        }
        if (running > 0) {
            curl_multi_poll(multi.get(), nullptr, 0, kPollMilliseconds, nullptr);
        }
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE) {
            hop.code = message->data.result;
        }
    }
    // The last word on a finished transfer counts too: a stop asked for
    // there leaves nothing to place.
    if (watcher && hop.code == CURLE_OK && !watcher(reception.bytes.size(), expectedBytes(easy))) {
        hop.stopped = true;
    }
    curl_multi_remove_handle(multi.get(), easy);
    return hop;
}

TransferFailure describe(CURLcode code, CURL* easy, const TransferLimits& limits,
                         const Reception& reception, bool outOfTime, const std::string& errorText) {
    using namespace transfer_error;
    if (reception.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        return {kFailed, "The reply is larger than " + sizeLimitText(limits.maxReplyBytes)};
    }
    const std::string detail = errorText.empty() ? curl_easy_strerror(code) : errorText;
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
            return {kProtocol, "Only http and https addresses are fetched, also after a redirect"};
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
            return {kCannotConnect,
                    std::string("Unable to connect to remote host: ") + curl_easy_strerror(code)};
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
            return {kSecurity, "The server's certificate is refused: " + detail};
        case CURLE_SSL_CACERT_BADFILE:
            return {kSecurity, "The certificate authorities cannot be read ([download] ca_file = " +
                                   limits.caFile + "): " + detail};
        case CURLE_OPERATION_TIMEDOUT: {
            curl_off_t connected = 0;
            curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
            if (outOfTime) {
                return {kTimedOut, "The transfer took longer than " +
                                       std::to_string(limits.transferTimeoutSeconds) +
                                       " seconds ([download] transfer_timeout_seconds)"};
            }
            if (connected == 0) {
                return {kTimedOut, "No connection within the connect time-out ([download] "
                                   "connect_timeout_seconds = " +
                                       std::to_string(limits.connectTimeoutSeconds) + ")"};
            }
            return {kTimedOut, "The transfer stalled: less than one byte a second ([download] "
                               "low_speed_seconds = " +
                                   std::to_string(std::max(1L, limits.lowSpeedSeconds)) + ")"};
        }
        default:
            return {kFailed, curl_easy_strerror(code)};
    }
}

std::string schemeOf(const std::string& address) {
    const std::string origin = originOf(address);
    return origin.substr(0, origin.find(':'));
}

// Why a redirect from `from` to `to` is not followed, or nothing.
std::optional<TransferFailure> redirectProblem(const std::string& from, const std::string& to,
                                               const std::string& origin) {
    using namespace transfer_error;
    const std::string scheme = schemeOf(to);
    if (scheme != "http" && scheme != "https") {
        return TransferFailure{kProtocol, "Only http and https addresses are fetched, also after a redirect"};
    }
    if (schemeOf(from) == "https" && scheme == "http") {
        return TransferFailure{kSecurity, "A redirect from https to http is refused (" + to + ")"};
    }
    if (!origin.empty() && originOf(to) != origin) {
        return TransferFailure{kSecurity, "A redirect to another server is refused here (" + to + ")"};
    }
    return std::nullopt;
}

// Whether the time of the whole transfer is up; libcurl's own time-out, set
// to what was left when the request began, may end it a moment before.
bool outOfTime(Clock::time_point deadline) {
    return Clock::now() + std::chrono::milliseconds(200) >= deadline;
}

}  // namespace

TransferLimits TransferLimits::from(const platform::DownloadSettings& settings) {
    TransferLimits limits;
    limits.connectTimeoutSeconds = settings.connectTimeoutSeconds;
    limits.lowSpeedSeconds = std::max(1, settings.lowSpeedSeconds);
    limits.transferTimeoutSeconds = std::max(1, settings.transferTimeoutSeconds);
    limits.maxReplyBytes = static_cast<std::uint64_t>(settings.maxReplyMegabytes) << 20;
    limits.caFile = settings.caFile;
    return limits;
}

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
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    return origin;
}

TransferResult fetchReply(const std::string& address, const TransferLimits& limits,
                          const TransferWatcher& watcher, const std::string& origin) {
    initialiseOnce();
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(std::max(1L, limits.transferTimeoutSeconds));
    if (!origin.empty() && originOf(address) != origin) {
        return {{}, 0, address, TransferFailure{transfer_error::kSecurity,
                                                "The address is not on the server of the file (" + origin + ")"}};
    }
    std::string current = address;
    for (int redirects = 0;; ++redirects) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        Reception reception;
        reception.limit = limits.maxReplyBytes;
        char errorText[CURL_ERROR_SIZE] = {};
        Easy easy = makeRequest(current, limits, static_cast<long>(left), reception, errorText);
        if (!easy) {
            return {{}, 0, current, TransferFailure{transfer_error::kFailed, "The web client cannot be started"}};
        }
        const Hop hop = perform(easy.get(), reception, watcher);
        if (hop.stopped) {
            return {{}, 0, current, TransferFailure{transfer_error::kStopped, "The download was stopped"}};
        }
        if (hop.code != CURLE_OK) {
            return {{}, 0, current,
                    describe(hop.code, easy.get(), limits, reception, outOfTime(deadline), errorText)};
        }
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        const char* location = nullptr;
        curl_easy_getinfo(easy.get(), CURLINFO_REDIRECT_URL, &location);
        if (status < 300 || status >= 400 || location == nullptr) {
            return {std::move(reception.bytes), status, current, std::nullopt};
        }
        if (redirects == kMaxRedirects) {
            return {{}, status, current,
                    TransferFailure{transfer_error::kFailed,
                                    "More than " + std::to_string(kMaxRedirects) + " redirects"}};
        }
        const std::string next = location;
        if (auto problem = redirectProblem(current, next, origin)) {
            return {{}, status, current, std::move(problem)};
        }
        current = next;
    }
}

}  // namespace shiftwell::download
