#include "shiftwell/download/transfer.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace shiftwell::download {
namespace {

// How long one wait for the socket lasts before the watcher hears again:
// short enough for a window to repaint smoothly.
constexpr int kPollMilliseconds = 50;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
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

Easy makeRequest(const std::string& address, const TransferLimits& limits, Reception& reception) {
    Easy easy(curl_easy_init());
    if (!easy) {
        return easy;
    }
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, address.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxReplyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &reception);
    return easy;
}

std::string megabytes(std::uint64_t bytes) { return std::to_string(bytes >> 20); }

TransferFailure describe(CURLcode code, CURL* easy, const TransferLimits& limits,
                         const Reception& reception) {
    using namespace transfer_error;
    if (reception.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        return {kFailed, "The reply is larger than " + megabytes(limits.maxReplyBytes) +
                             " MB ([download] max_reply_megabytes)"};
    }
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
            return {kProtocol, "Only http and https addresses are fetched, also after a redirect"};
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
            return {kCannotConnect,
                    std::string("Unable to connect to remote host: ") + curl_easy_strerror(code)};
        case CURLE_OPERATION_TIMEDOUT: {
            curl_off_t connected = 0;
            curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
            if (connected == 0) {
                return {kTimedOut, "No connection within the connect time-out ([download] "
                                   "connect_timeout_seconds = " +
                                       std::to_string(limits.connectTimeoutSeconds) + ")"};
            }
            return {kTimedOut, "The transfer stalled: less than one byte a second ([download] "
                               "low_speed_seconds = " +
                                   std::to_string(limits.lowSpeedSeconds) + ")"};
        }
        case CURLE_HTTP_RETURNED_ERROR: {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            return {kFailed, "The server answered with HTTP status " + std::to_string(status)};
        }
        default:
            return {kFailed, curl_easy_strerror(code)};
    }
}

std::uint64_t expectedBytes(CURL* easy) {
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length > 0 ? static_cast<std::uint64_t>(length) : 0;
}

}  // namespace

TransferLimits TransferLimits::from(const platform::DownloadSettings& settings) {
    TransferLimits limits;
    limits.connectTimeoutSeconds = settings.connectTimeoutSeconds;
    limits.lowSpeedSeconds = settings.lowSpeedSeconds;
    limits.maxReplyBytes = static_cast<std::uint64_t>(settings.maxReplyMegabytes) << 20;
    return limits;
}

TransferResult fetchReply(const std::string& address, const TransferLimits& limits,
                          const TransferWatcher& watcher) {
    initialiseOnce();
    Reception reception;
    reception.limit = limits.maxReplyBytes;
    Easy easy = makeRequest(address, limits, reception);
    Multi multi(curl_multi_init());
    if (!easy || !multi || curl_multi_add_handle(multi.get(), easy.get()) != CURLM_OK) {
        return {{}, TransferFailure{transfer_error::kFailed, "The web client cannot be started"}};
    }
    int running = 1;
    while (running > 0) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            break;
        }
        if (running > 0 && watcher && !watcher(reception.bytes.size(), expectedBytes(easy.get()))) {
            curl_multi_remove_handle(multi.get(), easy.get());
            return {{}, TransferFailure{transfer_error::kStopped, "The download was stopped"}};
        }
        if (running > 0) {
            curl_multi_poll(multi.get(), nullptr, 0, kPollMilliseconds, nullptr);
        }
    }
    CURLcode code = CURLE_RECV_ERROR;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE) {
            code = message->data.result;
        }
    }
    // The last word on a finished transfer counts too: a stop asked for
    // there leaves nothing to place.
    if (watcher && code == CURLE_OK && !watcher(reception.bytes.size(), expectedBytes(easy.get()))) {
        curl_multi_remove_handle(multi.get(), easy.get());
        return {{}, TransferFailure{transfer_error::kStopped, "The download was stopped"}};
    }
    curl_multi_remove_handle(multi.get(), easy.get());
    if (code != CURLE_OK) {
        return {{}, describe(code, easy.get(), limits, reception)};
    }
    return {std::move(reception.bytes), std::nullopt};
}

}  // namespace shiftwell::download
