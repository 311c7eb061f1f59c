// The transport over WinHTTP in asynchronous mode: each call's completion
// arrives through the status callback and wakes the caller, who waits in
// short steps so that the watcher is asked, the time limits and the stall
// check are kept, and a stop closes the request at once.
#include <windows.h>
#include <shlwapi.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <optional>

#include "authority_check_win32.h"
#include "transport.h"
#include "wide_text_win32.h"

namespace shiftwell::download {
namespace {

using transport::Clock;
using transport::Fault;
using transport::Hop;
using transport::failedHop;
using win32::narrow;
using win32::wide;

// The connect time-out; none set (0) is libcurl's default of 300 seconds.
std::chrono::seconds connectLimit(const TransferLimits& limits) {
    return std::chrono::seconds(limits.connectTimeoutSeconds > 0 ? limits.connectTimeoutSeconds : 300);
}

// HINTERNET is a void pointer, so unique_ptr<void> closes it with WinHttpCloseHandle. Resetting
// request_ closes the request and later brings the HANDLE_CLOSING callback.
struct InternetDeleter {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetDeleter>;

// The cracked parts of an address, already wide, as WinHttpConnect and WinHttpOpenRequest take
// them.
struct Address {
    INTERNET_SCHEME scheme = INTERNET_SCHEME_HTTP;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring pathAndQuery;
};

// The parts of an address as WinHTTP reads them, or the error it gives.
std::optional<Address> crack(const std::string& text, DWORD& error) {
    const std::wstring address = wide(text);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // Lengths of -1 make WinHttpCrackUrl point into `address` instead of copying. The parts are
    // therefore copied into `out` before `address` goes out of scope.
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
        static_cast<DWORD>(-1);
    // An empty address is refused here as an invalid URL, without calling WinHTTP.
    if (address.empty() || !WinHttpCrackUrl(address.c_str(), static_cast<DWORD>(address.size()), 0, &parts)) {
        error = address.empty() ? ERROR_WINHTTP_INVALID_URL : GetLastError();
        return std::nullopt;
    }
    Address out;
    out.scheme = parts.nScheme;
    out.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    out.port = parts.nPort;
    out.pathAndQuery.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    out.pathAndQuery.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (out.pathAndQuery.empty()) out.pathAndQuery = L"/";
    return out;
}

// What the callback hands to the waiting caller. Shared with the callback
// until WinHTTP closes the request handle, so that a late completion after
// a stop never touches freed memory.
struct Exchange {
    // An auto-reset event: each SetEvent releases one wait and resets itself. A null event makes
    // run fail with StartFailed.
    Exchange() : event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~Exchange() {
        if (event) CloseHandle(event);
    }
    HANDLE event;
    // connected and secureFailure are atomic because the callback thread writes them while await
    // reads them between waits. The fields below are written before SetEvent and read only after
    // the wait returns.
    std::atomic<bool> connected{false};
    std::atomic<DWORD> secureFailure{0};
    DWORD completion = 0;  // the status of the last completion
    DWORD error = 0;       // of a WINHTTP_CALLBACK_STATUS_REQUEST_ERROR
    DWORD bytesRead = 0;
    // Each read asks for at most this many bytes, 64 KiB.
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(64 * 1024);
};
using ExchangeHolder = std::shared_ptr<Exchange>;

// context is a heap copy of the shared holder, so the Exchange lives while WinHTTP may still call.
// The connection and secure-failure notices are only recorded; the completions of awaited calls
// store their status and signal the event. A call without a context is ignored.
void CALLBACK onStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information, DWORD length) {
    auto* holder = reinterpret_cast<ExchangeHolder*>(context);
    if (holder == nullptr) return;
    Exchange& exchange = **holder;
    switch (status) {
        case WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER:
            exchange.connected = true;
            return;
        case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
            if (information != nullptr) exchange.secureFailure = *static_cast<DWORD*>(information);
            return;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
            exchange.error = static_cast<WINHTTP_ASYNC_RESULT*>(information)->dwError;
            break;
        // The amount waiting arrives through `information` and the amount read through `length`;
        // in both cases 0 means the body has ended.
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
            exchange.bytesRead = *static_cast<DWORD*>(information);
            break;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            exchange.bytesRead = length;
            break;
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
            break;
        // The last callback for the handle: it drops the callback's share, and the Exchange goes
        // once Request has released its own.
        case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
            delete holder;
            return;
        default:
            return;
    }
    exchange.completion = status;
    SetEvent(exchange.event);
}

// The first flag set, in this fixed order, chooses the words. INVALID_CA together with
// CERT_DATE_INVALID gives the authority text. With no flags recorded, the generic text is used.
std::string secureFailureText(DWORD flags) {
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA) return "the certificate's authority is not trusted";
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID) return "the certificate does not name the host";
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID) return "the certificate is expired or not yet valid";
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED) return "the certificate was revoked";
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED) return "the certificate's revocation cannot be checked";
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE) return "the certificate is not for a server";
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT) return "the certificate is not valid";
    return "the secure connection failed";
}

// The system's words for a WinHTTP error, after its number.
std::string errorText(DWORD error) {
    // The number always appears; the message from winhttp.dll's table follows when one is found,
    // stripped of trailing spaces and line ends. LocalFree of null does nothing.
    std::string text = "WinHTTP error " + std::to_string(error);
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
        GetModuleHandleW(L"winhttp.dll"), error, 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
    if (length > 0 && message != nullptr) {
        std::string words = narrow(std::wstring_view(message, length));
        while (!words.empty() && std::isspace(static_cast<unsigned char>(words.back()))) words.pop_back();
        if (!words.empty()) text += ": " + words;
    }
    LocalFree(message);
    return text;
}

// The same words as on Linux wherever the fault is the same.
Hop failure(DWORD error, const Exchange& exchange) {
    // The words copy libcurl's for the same faults. A time-out carries whether the connection
    // stood, and certificate errors take their detail from the flags of the secure-failure
    // callback.
    switch (error) {
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
            return failedHop(Fault::Protocol);
        case ERROR_WINHTTP_INVALID_URL:
            return failedHop(Fault::Other, "URL using bad/illegal format or missing URL");
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return failedHop(Fault::CannotConnect, "Couldn't connect to server");
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return failedHop(Fault::CannotConnect, "Couldn't resolve host name");
        case ERROR_WINHTTP_TIMEOUT: {
            Hop hop = failedHop(Fault::TimedOut);
            hop.connected = exchange.connected;
            return hop;
        }
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
        case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
            return failedHop(Fault::Certificate, secureFailureText(exchange.secureFailure));
        default:
            return failedHop(Fault::Other, errorText(error));
    }
}

// One request on its way: the handles, the shared exchange, and the clock
// of the limits.
class Request {
public:
    // limits and watcher are held by reference and must outlive the Request; transport::request
    // builds it for one expression.
    Request(const TransferLimits& limits, Clock::time_point deadline, const TransferWatcher& watcher)
        : limits_(limits), deadline_(deadline), watcher_(watcher), exchange_(std::make_shared<Exchange>()) {}

    Hop run(const std::string& address);

private:
    enum class Wait { Completed, Stopped, TimedOut };

    std::optional<Hop> open(const Address& address);
    Wait await();
    // The hop of an ended wait that did not complete.
    Hop interrupted(Wait wait);
    std::optional<Hop> completedWith(DWORD status, bool reading = false);
    Hop endedEarly(DWORD error);
    std::optional<Hop> receiveHeaders(const std::string& address, Hop& hop);
    std::optional<Hop> receiveBody(Hop& hop);
    std::optional<std::wstring> header(DWORD query) const;
    void close() { request_.reset(); }

    const TransferLimits& limits_;
    Clock::time_point deadline_;
    const TransferWatcher& watcher_;
    ExchangeHolder exchange_;
    Internet session_;
    Internet connection_;
    Internet request_;
    // started_ measures the connect limit and lastProgress_ the stall. lastProgress_ moves on the
    // first sight of the connection, on the headers and on each read.
    Clock::time_point started_ = Clock::now();
    Clock::time_point lastProgress_ = started_;
    // Set at the first poll that sees the callback's connected flag; from then on the stall check
    // replaces the connect limit.
    bool sawConnection_ = false;
    // received_ and expected_ are what the watcher is told; expected_ stays 0 when the reply gives
    // no Content-Length.
    std::uint64_t received_ = 0;
    std::uint64_t expected_ = 0;
    // Loaded only for https when a ca_file is set.
    std::optional<AuthorityStore> authorities_;
    std::wstring host_;
};

// Opens the session, connection and request in that order, giving a hop on failure and nothing on
// success. Members are destroyed in reverse order, so the request closes before the connection and
// the connection before the session.
std::optional<Hop> Request::open(const Address& address) {
    session_.reset(WinHttpOpen(L"Shiftwell", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (!session_) return failedHop(Fault::StartFailed);
    // WinHTTP's own limits stand behind the caller's, which end a request first.
    const int connectMs = static_cast<int>(connectLimit(limits_).count() * 1000);
    const int transferMs = static_cast<int>(std::max(1L, limits_.transferTimeoutSeconds) * 1000);
    WinHttpSetTimeouts(session_.get(), connectMs, connectMs, transferMs, transferMs);
    // TLS 1.2 at the least, as libcurl has it; 1.3 where the system knows it.
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
    // Setting fails where the system lacks TLS 1.3, and then 1.2 alone is asked for.
    if (!WinHttpSetOption(session_.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
        protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
        WinHttpSetOption(session_.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
    }
    connection_.reset(WinHttpConnect(session_.get(), address.host.c_str(), address.port, 0));
    // The Exchange is still empty here, so only the error number decides the hop.
    if (!connection_) return failure(GetLastError(), *exchange_);
    const bool secure = address.scheme == INTERNET_SCHEME_HTTPS;
    request_.reset(WinHttpOpenRequest(connection_.get(), L"GET", address.pathAndQuery.c_str(), nullptr,
                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request_) return failure(GetLastError(), *exchange_);
    // Redirects are the caller's to judge; no cookies and no logon of the
    // user's, as with libcurl.
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(request_.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    DWORD features = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION;
    WinHttpSetOption(request_.get(), WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features);
    // The high level sends none of the user's credentials to any server.
    DWORD logon = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
    WinHttpSetOption(request_.get(), WINHTTP_OPTION_AUTOLOGON_POLICY, &logon, sizeof logon);
    if (secure && authorities_) {
        // The chain is checked against the authorities of [download] ca_file
        // once the connection stands; the host name and the dates WinHTTP
        // still checks itself.
        DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
        // Ignoring unknown authorities lets the handshake finish with authorities the system does
        // not hold; run then checks the chain with serverCertificateProblem once the send
        // completes.
        WinHttpSetOption(request_.get(), WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
    }
    // From here the heap holder belongs to the callback, which deletes it on HANDLE_CLOSING; if
    // installing the callback fails, it is deleted here.
    auto* holder = new ExchangeHolder(exchange_);
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(holder);
    if (WinHttpSetStatusCallback(request_.get(), onStatus,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES |
                                     WINHTTP_CALLBACK_FLAG_SECURE_FAILURE | WINHTTP_CALLBACK_FLAG_CONNECT_TO_SERVER,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK ||
        !WinHttpSetOption(request_.get(), WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
        // The callback is removed before the holder is deleted, so no later call reaches the freed
        // holder.
        WinHttpSetStatusCallback(request_.get(), nullptr, 0, 0);
        delete holder;
        return failedHop(Fault::StartFailed);
    }
    return std::nullopt;
}

// Waits for the event in steps of kPollMilliseconds. After each empty step it asks the watcher,
// then the deadline, then the connect limit before a connection and the stall after one. With
// lowSpeedSeconds 30, 30 seconds without progress time out; with 0, 1 second does. The server must
// also answer the sent request within that span.
Request::Wait Request::await() {
    for (;;) {
        if (WaitForSingleObject(exchange_->event, transport::kPollMilliseconds) == WAIT_OBJECT_0) {
            return Wait::Completed;
        }
        const Clock::time_point now = Clock::now();
        if (!sawConnection_ && exchange_->connected) {
            sawConnection_ = true;
            lastProgress_ = now;
        }
        if (watcher_ && !watcher_(received_, expected_)) return Wait::Stopped;
        if (now >= deadline_) return Wait::TimedOut;
        if (!sawConnection_ && now - started_ >= connectLimit(limits_)) {
            return Wait::TimedOut;
        }
        if (sawConnection_ && now - lastProgress_ >= std::chrono::seconds(std::max(1L, limits_.lowSpeedSeconds))) {
            return Wait::TimedOut;
        }
    }
}

Hop Request::interrupted(Wait wait) {
    // Closing first lets WinHTTP cancel the pending call, while the callback's holder keeps the
    // Exchange for a late completion.
    close();
    if (wait == Wait::Stopped) return failedHop(Fault::Stopped);
    Hop hop = failedHop(Fault::TimedOut);
    // Either flag counts, since the connection may have stood after the last poll.
    hop.connected = sawConnection_ || exchange_->connected;
    return hop;
}

// Nothing when the awaited call completed as `status`, else the hop of its
// failure; `reading` when the failure of a read is to be told.
std::optional<Hop> Request::completedWith(DWORD status, bool reading) {
    // Before this, the asynchronous call has been started; this waits for its completion or for an
    // interruption.
    const Wait wait = await();
    if (wait != Wait::Completed) return interrupted(wait);
    if (exchange_->completion == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) {
        if (reading) return endedEarly(exchange_->error);
        Hop hop = failure(exchange_->error, *exchange_);
        close();
        return hop;
    }
    // A completion other than the awaited one is reported as an incorrect handle state.
    if (exchange_->completion != status) {
        close();
        return failedHop(Fault::Other, errorText(ERROR_WINHTTP_INCORRECT_HANDLE_STATE));
    }
    return std::nullopt;
}

std::optional<std::wstring> Request::header(DWORD query) const {
    DWORD size = 0;
    // The first call, without a buffer, fails with ERROR_INSUFFICIENT_BUFFER and sets size in
    // bytes; a missing header fails otherwise and gives nothing.
    WinHttpQueryHeaders(request_.get(), query, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
    // One wide character more than the size in bytes asks for. The second call leaves size at the
    // bytes without the terminator, which the resize drops.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request_.get(), query, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    value.resize(size / sizeof(wchar_t));
    return value;
}

std::optional<Hop> Request::receiveHeaders(const std::string& address, Hop& hop) {
    // The headers arriving count as progress for the stall check.
    if (!WinHttpReceiveResponse(request_.get(), nullptr)) return failure(GetLastError(), *exchange_);
    if (auto failed = completedWith(WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE)) return failed;
    lastProgress_ = Clock::now();
    DWORD status = 0;
    DWORD size = sizeof status;
    // If the query fails, the status stays 0.
    WinHttpQueryHeaders(request_.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
    hop.status = static_cast<long>(status);
    if (const auto length = header(WINHTTP_QUERY_CONTENT_LENGTH)) {
        // A length that is not a number gives 0, which counts as unknown.
        expected_ = std::wcstoull(length->c_str(), nullptr, 10);
    }
    // With a cap of 1 MiB and a Content-Length of 2 MiB, the reply is refused before any body is
    // read, as libcurl's size limit does.
    if (expected_ > limits_.maxReplyBytes) return failedHop(Fault::TooLarge);
    // Only a 3xx reply with a Location sets hop.location, and run then skips the body.
    if (hop.status >= 300 && hop.status < 400) {
        if (const auto location = header(WINHTTP_QUERY_LOCATION)) {
            // A relative location is taken against the address it came from.
            const std::wstring base = wide(address);
            std::wstring combined(base.size() + location->size() + 16, L'\0');
            DWORD length = static_cast<DWORD>(combined.size());
            HRESULT result = UrlCombineW(base.c_str(), location->c_str(), combined.data(), &length, 0);
            if (result == E_POINTER) {
                combined.assign(length + 1, L'\0');
                length = static_cast<DWORD>(combined.size());
                result = UrlCombineW(base.c_str(), location->c_str(), combined.data(), &length, 0);
            }
            if (result == S_OK) {
                combined.resize(length);
                hop.location = narrow(combined);
            } else {
                hop.location = narrow(*location);
            }
        }
    }
    return std::nullopt;
}

// Whatever has arrived is read at once, so that the watcher hears of every
// byte: first how much is there (nothing more at the end), then that much.
std::optional<Hop> Request::receiveBody(Hop& hop) {
    // Each round asks how much is waiting, reads at most min(that, 64 KiB), and stops when either
    // count is 0. The cap is checked before appending: with a cap of 100000, 80000 held and 30000
    // read, the reply fails as TooLarge.
    Exchange& exchange = *exchange_;
    for (;;) {
        if (!WinHttpQueryDataAvailable(request_.get(), nullptr)) return endedEarly(GetLastError());
        if (auto failed = completedWith(WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE, true)) return failed;
        if (exchange.bytesRead == 0) break;
        const DWORD wanted = std::min<DWORD>(exchange.bytesRead, static_cast<DWORD>(exchange.buffer.size()));
        if (!WinHttpReadData(request_.get(), exchange.buffer.data(), wanted, nullptr)) {
            return endedEarly(GetLastError());
        }
        if (auto failed = completedWith(WINHTTP_CALLBACK_STATUS_READ_COMPLETE, true)) return failed;
        if (exchange.bytesRead == 0) break;
        if (received_ + exchange.bytesRead > limits_.maxReplyBytes) return failedHop(Fault::TooLarge);
        hop.bytes.insert(hop.bytes.end(), exchange.buffer.begin(), exchange.buffer.begin() + exchange.bytesRead);
        received_ += exchange.bytesRead;
        lastProgress_ = Clock::now();
    }
    // A body that ends cleanly but short of Content-Length, for example 4000 of 5000 bytes, is a
    // partial file.
    if (expected_ > received_) return failedHop(Fault::PartialFile);
    return std::nullopt;
}

// A connection that ends before the promised length is a partial file, as on Linux.
Hop Request::endedEarly(DWORD error) {
    close();
    // A failing read after 4000 of 5000 promised bytes is a partial file; with no length promised,
    // the error decides.
    return expected_ > received_ ? failedHop(Fault::PartialFile) : failure(error, *exchange_);
}

// The steps run in order: the event, cracking the address, the scheme, the authorities, opening,
// sending, the certificate check, the headers, the body unless redirected, and the watcher's last
// word.
Hop Request::run(const std::string& text) {
    if (!exchange_->event) return failedHop(Fault::StartFailed);
    DWORD error = 0;
    const auto address = crack(text, error);
    if (!address) return failure(error, *exchange_);
    if (address->scheme != INTERNET_SCHEME_HTTP && address->scheme != INTERNET_SCHEME_HTTPS) {
        return failedHop(Fault::Protocol);
    }
    host_ = address->host;
    // Authorities load only for https with a ca_file; a problem loading them comes back as text.
    if (address->scheme == INTERNET_SCHEME_HTTPS && !limits_.caFile.empty()) {
        auto store = loadAuthorities(limits_.caFile);
        if (const auto* problem = std::get_if<std::string>(&store)) {
            return failedHop(Fault::CertificateAuthorities, *problem);
        }
        authorities_ = std::move(std::get<AuthorityStore>(store));
    }
    if (auto failed = open(*address)) return *failed;
    if (!WinHttpSendRequest(request_.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                            reinterpret_cast<DWORD_PTR>(nullptr))) {
        return failure(GetLastError(), *exchange_);
    }
    if (auto failed = completedWith(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE)) return *failed;
    if (authorities_) {
        // Once the send has completed, the handshake is done and the server's certificate can be
        // taken from the request.
        if (auto problem = serverCertificateProblem(request_.get(), *authorities_, host_)) {
            close();
            return failedHop(Fault::Certificate, *problem);
        }
    }
    Hop hop;
    hop.connected = true;
    if (auto failed = receiveHeaders(text, hop)) {
        close();
        return *failed;
    }
    // A redirect's body is never read, since the caller sends a new request.
    if (hop.location.empty()) {
        if (auto failed = receiveBody(hop)) {
            close();
            return *failed;
        }
    }
    // Closing before the watcher's last word means that a stop there discards the hop.
    close();
    // The last word on a finished transfer counts too: a stop asked for
    // there leaves nothing to place.
    if (watcher_ && !watcher_(received_, expected_)) return failedHop(Fault::Stopped);
    return hop;
}

}  // namespace

std::string originOf(const std::string& address) {
    DWORD error = 0;
    const auto parts = crack(address, error);
    if (!parts || (parts->scheme != INTERNET_SCHEME_HTTP && parts->scheme != INTERNET_SCHEME_HTTPS)) return {};
    std::string origin = std::string(parts->scheme == INTERNET_SCHEME_HTTPS ? "https" : "http") + "://" +
                         narrow(parts->host) + ":" + std::to_string(parts->port);
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return origin;
}

namespace transport {

Hop request(const std::string& address, const TransferLimits& limits, Clock::time_point deadline,
            const TransferWatcher& watcher) {
    // The temporary Request lives until run returns, which keeps its references to limits and
    // watcher valid throughout.
    return Request(limits, deadline, watcher).run(address);
}

}  // namespace transport
}  // namespace shiftwell::download
