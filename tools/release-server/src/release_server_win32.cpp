// The release server over Winsock, for the Windows build's tests: a small
// HTTP/1.1 server that answers one request per connection and closes it.
// It serves http only (Linux's form serves https through cpp-httplib and
// OpenSSL, neither of which the Windows build has).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "release_server/release_server.h"

namespace releaseserver {
namespace {

constexpr char kPath[] = "/cgi-bin/download.cgi";
constexpr char kBinary[] = "application/octet-stream";
// Reading stops at 16 KiB even without the blank line that ends the head, and the request line is
// then taken from what was read.
constexpr std::size_t kLongestRequest = 16 * 1024;

// The lambda runs once. If WSAStartup fails, the exception propagates and the static stays
// uninitialized, so the next call tries again.
void startWinsock() {
    static const bool started = [] {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
            throw std::runtime_error("release server: WSAStartup failed");
        }
        return true;
    }();
    (void)started;
}

// The query of a request target, "f=dl&v=3&b" -> {f: dl, v: 3, b: ""}.
std::map<std::string, std::string> queryOf(const std::string& target) {
    std::map<std::string, std::string> query;
    const auto mark = target.find('?');
    if (mark == std::string::npos) return query;
    std::size_t at = mark + 1;
    // The test uses <= so a key at the very end is still read. For "/p?f=dl&b", the first pass
    // reads "f=dl" and the next reads "b" as far as the end of the text. Empty pairs, as from "&&"
    // or a trailing "&", are skipped.
    while (at <= target.size()) {
        const auto end = std::min(target.find('&', at), target.size());
        const std::string pair = target.substr(at, end - at);
        const auto equals = pair.find('=');
        if (!pair.empty()) {
            // A key without "=" maps to an empty value, and a repeated key keeps its last value;
            // nothing is percent-decoded.
            query[pair.substr(0, equals)] = equals == std::string::npos ? "" : pair.substr(equals + 1);
        }
        at = end + 1;
    }
    return query;
}

// Any status not listed gets the phrase "Status"; only the number varies.
const char* reasonOf(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// Sends in pieces of at most 1 MiB (1 << 20) so each length fits send's int. It returns false at
// the first failed or zero-byte send, which includes the 10-second send timeout set on each
// client.
bool sendAll(SOCKET socket, const char* data, std::size_t size) {
    while (size > 0) {
        const int sent = send(socket, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Content-Length is the length passed in, which for a stall or a reply cut short is more than the
// bytes that follow. Connection: close matches the single request per connection.
std::string head(int status, const std::string& type, std::size_t length, const std::string& location = {}) {
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) + "\r\n";
    if (!location.empty()) text += "Location: " + location + "\r\n";
    text += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
    return text;
}

// Whether the client is still there: nothing to read, or bytes it sent.
bool clientStays(SOCKET socket) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    timeval none{0, 0};
    // A zero timeout makes this a poll: nothing pending, or a select error, counts as still
    // connected.
    if (select(0, &readable, nullptr, nullptr, &none) <= 0) return true;
    char byte;
    // Peeks, so a byte the client sent stays unread. recv returns 0 on an orderly close and a
    // negative value on a reset, and both count as gone.
    return recv(socket, &byte, 1, MSG_PEEK) > 0;
}

}  // namespace

struct ReleaseServer::State {
    SOCKET listener = INVALID_SOCKET;
    int port = 0;
    std::thread acceptor;
    std::atomic<bool> stopping{false};
    std::atomic<int> requests{0};
    mutable std::mutex mutex;
    Release release;
    // Gets one thread per accepted connection and is emptied only when the server object is
    // destroyed; only the acceptor thread adds to it, and the destructor joins that thread before
    // reading it.
    std::vector<std::thread> connections;

    Release current() const {
        std::lock_guard<std::mutex> lock(mutex);
        return release;
    }

    // Waits in steps of 10 ms, so a pause of 20 takes two steps and a stop ends it early.
    void pause(int milliseconds) const {
        for (int waited = 0; waited < milliseconds && !stopping; waited += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void acceptLoop() {
        while (!stopping) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(listener, &readable);
            // The 20 ms timeout lets the loop see stopping within about 20 ms even when no client
            // connects.
            timeval wait{0, 20 * 1000};
            if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
            const SOCKET client = accept(listener, nullptr, nullptr);
            if (client == INVALID_SOCKET) continue;
            // A client that stopped reading (a reply over its size limit)
            // may keep its connection open in its pool: a send to it gives
            // up after a while, so that the server's end never waits on it.
            const DWORD sendTimeout = 10000;
            setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendTimeout),
                       sizeof sendTimeout);
            connections.emplace_back([this, client] {
                serve(client);
                // Shutting down the send side before closing gives the peer an orderly end after
                // the last byte sent.
                shutdown(client, SD_SEND);
                closesocket(client);
            });
        }
    }

    // The request line of the one request on a connection, or nothing.
    std::optional<std::string> readTarget(SOCKET client) const {
        std::string request;
        char chunk[4096];
        // Reads only up to the blank line that ends the head; any body is left unread.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < kLongestRequest) {
            const int got = recv(client, chunk, sizeof chunk, 0);
            if (got <= 0) return std::nullopt;
            request.append(chunk, static_cast<std::size_t>(got));
        }
        // Takes the text between the first two spaces of a line such as "GET
        // /cgi-bin/download.cgi?f=dl HTTP/1.1"; any method other than GET gets no reply.
        const auto first = request.find(' ');
        const auto second = request.find(' ', first + 1);
        if (first == std::string::npos || second == std::string::npos || request.substr(0, first) != "GET") {
            return std::nullopt;
        }
        return request.substr(first + 1, second - first - 1);
    }

    void serve(SOCKET client) {
        const auto target = readTarget(client);
        if (!target) return;
        // Counted only once a GET request line has been read, so connections that close early or
        // use another method are not counted.
        ++requests;
        const Release r = current();
        const auto query = queryOf(*target);
        const auto has = [&query](const char* key) { return query.count(key) > 0; };
        const auto value = [&query](const char* key) {
            const auto found = query.find(key);
            return found == query.end() ? std::string() : found->second;
        };
        // The path is compared without its query: "/cgi-bin/download.cgi?f=dl" gives
        // "/cgi-bin/download.cgi".
        const std::string path = target->substr(0, target->find('?'));
        if (path != kPath) {
            const std::string text = head(404, "text/plain", 0);  // no route: an empty 404, as cpp-httplib's
            sendAll(client, text.data(), text.size());
        } else if (value("f") != "dl" || value("v") != "3" || !has("b")) {
            const std::string body = "unknown request\n";
            const std::string text = head(404, "text/plain", body.size()) + body;
            sendAll(client, text.data(), text.size());
        } else if (has("sig") && !r.signatureLocation.empty()) {
            const std::string text = head(302, "text/plain", 0, r.signatureLocation);
            sendAll(client, text.data(), text.size());
        } else if (has("sig")) {
            const std::string text = head(200, kBinary, r.signature.size()) + r.signature;
            sendAll(client, text.data(), text.size());
        } else {
            answerFile(client, r);
        }
    }

    void answerFile(SOCKET client, const Release& r) {
        // Clamped as in the other cases: a sentBytes of 100 on a 40-byte file sends all 40 bytes.
        const std::size_t part = std::min(r.sentBytes, r.file.size());
        switch (r.answer) {
            case Answer::File: {
                const std::string text = head(200, kBinary, r.file.size()) + r.file;
                sendAll(client, text.data(), text.size());
                break;
            }
            case Answer::Message: {
                const std::string text = head(r.status, "text/plain", r.message.size()) + r.message;
                sendAll(client, text.data(), text.size());
                break;
            }
            case Answer::Redirect: {
                const std::string text = head(302, "text/plain", 0, r.location);
                sendAll(client, text.data(), text.size());
                break;
            }
            case Answer::Stall:
            case Answer::CutShort: {
                // The whole file promised, `sentBytes` of it sent.
                const std::string text = head(200, kBinary, r.file.size()) + r.file.substr(0, part);
                if (!sendAll(client, text.data(), text.size())) break;
                // A stall keeps the connection open until the client leaves or the server stops. A
                // reply cut short leaves at once, and the connection's thread then closes the
                // socket.
                while (r.answer == Answer::Stall && !stopping && clientStays(client)) {
                    pause(20);
                }
                break;
            }
            case Answer::Trickle: {
                // Only the head is sent at first; each byte then follows its own pause.
                const std::string text = head(200, kBinary, r.file.size());
                if (!sendAll(client, text.data(), text.size())) break;
                for (const char byte : r.file) {
                    pause(r.trickleMilliseconds);
                    // Stopping mid-file leaves the body shorter than the promised length.
                    if (stopping || !sendAll(client, &byte, 1)) break;
                }
                break;
            }
        }
    }
};

ReleaseServer::ReleaseServer(Release release, int port, std::optional<Tls> tls) {
    // Checked before Winsock is started or any socket is made.
    if (tls) {
        throw std::runtime_error("release server: https is served by the Linux build only");
    }
    startWinsock();
    state_ = std::make_unique<State>();
    state_->release = std::move(release);
    State* state = state_.get();
    state->listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose one, and getsockname below reads the chosen port back.
    address.sin_port = htons(static_cast<u_short>(port));
    int length = sizeof address;
    if (state->listener == INVALID_SOCKET ||
        bind(state->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(state->listener, SOMAXCONN) != 0 ||
        getsockname(state->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // When the constructor throws, the destructor never runs, so the listener has to be closed
        // here.
        if (state->listener != INVALID_SOCKET) closesocket(state->listener);
        throw std::runtime_error("release server: cannot listen on 127.0.0.1 port " + std::to_string(port));
    }
    state->port = ntohs(address.sin_port);
    state->acceptor = std::thread([state] { state->acceptLoop(); });
}

ReleaseServer::~ReleaseServer() {
    state_->stopping = true;
    // The acceptor is joined first, so no thread is added to connections while they are being
    // joined.
    if (state_->acceptor.joinable()) state_->acceptor.join();
    for (std::thread& connection : state_->connections) {
        if (connection.joinable()) connection.join();
    }
    // The listener is closed only after the acceptor has stopped selecting on it.
    closesocket(state_->listener);
}

int ReleaseServer::port() const { return state_->port; }

std::string ReleaseServer::baseAddress() const { return "http://127.0.0.1:" + std::to_string(port()); }

void ReleaseServer::setRelease(Release release) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->release = std::move(release);
}

int ReleaseServer::requestCount() const { return state_->requests; }

}  // namespace releaseserver
