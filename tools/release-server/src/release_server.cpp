/*
 * Implements the release server on cpp-httplib. The constructor builds an http or https server,
 * registers a single GET route on the download path, binds it to loopback and runs its listen loop
 * on a thread of its own. Every request goes through State::answer, which copies the current
 * Release under the mutex, so setRelease may swap it from another thread at any time and each
 * request sees one whole release. Stalled and trickled replies are streamed through content
 * providers that poll the stopping flag. The destructor raises that flag before it stops the
 * server, so those streams end and the thread can be joined.
 */
#include "release_server/release_server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace releaseserver {
namespace {

constexpr char kPath[] = "/cgi-bin/download.cgi";
constexpr char kBinary[] = "application/octet-stream";

// Requires f=dl, v=3 and a b parameter with any value; other parameters such as sig are not
// checked here.
bool isDownloadQuery(const httplib::Request& request) {
    return request.get_param_value("f") == "dl" && request.get_param_value("v") == "3" &&
           request.has_param("b");
}

}  // namespace

struct ReleaseServer::State {
    // owned keeps the server alive while server refers to it, so an SSLServer is used through its
    // base class. owned is declared before server, so it is set first and the reference binds to a
    // live object.
    explicit State(std::unique_ptr<httplib::Server> made) : owned(std::move(made)), server(*owned) {}

    std::unique_ptr<httplib::Server> owned;
    httplib::Server& server;
    std::string scheme = "http";
    std::thread thread;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> requests{0};
    mutable std::mutex mutex;
    Release release;

    Release current() const {
        std::lock_guard<std::mutex> lock(mutex);
        return release;
    }

    void answer(const httplib::Request& request, httplib::Response& response) {
        // Counted before any check, so 404 answers and signature requests are counted too.
        ++requests;
        // Works on a copy, so the lock is released before the reply is built or streamed, and a
        // later setRelease does not change a reply that is already under way.
        const Release r = current();
        if (!isDownloadQuery(request)) {
            response.status = 404;
            response.set_content("unknown request\n", "text/plain");
        } else if (request.has_param("sig") && !r.signatureLocation.empty()) {
            response.set_redirect(r.signatureLocation);
        } else if (request.has_param("sig")) {
            response.set_content(r.signature, kBinary);
        } else {
            answerFile(r, response);
        }
    }

    void answerFile(const Release& r, httplib::Response& response) {
        switch (r.answer) {
            case Answer::File:
                response.set_content(r.file, kBinary);
                break;
            case Answer::Message:
                response.status = r.status;
                response.set_content(r.message, "text/plain");
                break;
            case Answer::Redirect:
                response.set_redirect(r.location);
                break;
            case Answer::Stall:
                // The count is clamped to the file's size: with the default sentBytes of 100 and a
                // 40-byte file, all 40 bytes are sent and the stall then holds the finished body.
                sendPart(r.file, std::min(r.sentBytes, r.file.size()), true, response);
                break;
            case Answer::CutShort:
                sendPart(r.file, std::min(r.sentBytes, r.file.size()), false, response);
                break;
            case Answer::Trickle:
                trickle(r.file, r.trickleMilliseconds, response);
                break;
        }
    }

    // The whole file, one byte at a time with a pause before each.
    void trickle(const std::string& file, int milliseconds, httplib::Response& response) {
        // The promised length is the full size. httplib calls the provider with the next offset,
        // and each call writes one byte. The file is copied into the lambda because r no longer
        // exists when httplib calls it.
        response.set_content_provider(
            file.size(), kBinary,
            [this, file, milliseconds](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // Sleeps in steps of 10 ms, so a stop cuts the pause short within about 10 ms; a
                // pause of 0 or less writes at once.
                for (int waited = 0; waited < milliseconds && !stopping; waited += 10) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                // Returning false ends the reply before its promised length, so the client sees a
                // short body.
                return !stopping && sink.write(file.data() + offset, 1);
            });
    }

    // Promises the whole file, sends `count` bytes of it, then either waits
    // until the server stops or closes the connection.
    void sendPart(const std::string& file, std::size_t count, bool stall, httplib::Response& response) {
        response.set_content_provider(
            file.size(), kBinary,
            [this, file, count, stall](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // The first call, at offset 0, writes all count bytes at once. With count 100, the
                // next call comes at offset 100 and goes to the wait below.
                if (offset < count) {
                    return sink.write(file.data() + offset, count - offset);
                }
                // A stall sleeps while the client stays connected and the server is not stopping;
                // a reply cut short skips the loop.
                while (stall && !stopping && sink.is_writable()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                return false;
            });
    }
};

namespace {

std::unique_ptr<httplib::Server> makeServer(const std::optional<Tls>& tls) {
    if (!tls) {
        return std::make_unique<httplib::Server>();
    }
    auto server = std::make_unique<httplib::SSLServer>(tls->certificateFile.c_str(), tls->keyFile.c_str());
    // A certificate or key that cannot be loaded leaves the server invalid, and that is reported
    // here, before any binding.
    if (!server->is_valid()) {
        throw std::runtime_error("release server: cannot use the certificate " + tls->certificateFile +
                                 " with the key " + tls->keyFile);
    }
    return server;
}

}  // namespace

ReleaseServer::ReleaseServer(Release release, int port, std::optional<Tls> tls) {
    state_ = std::make_unique<State>(makeServer(tls));
    state_->scheme = tls ? "https" : "http";
    state_->release = std::move(release);
    State* state = state_.get();
    state->server.Get(kPath, [state](const httplib::Request& request, httplib::Response& response) {
        state->answer(request, response);
    });
    // bind_to_any_port returns the chosen port. A failed fixed-port bind becomes -1, so one check
    // covers both cases.
    state->port = port == 0 ? state->server.bind_to_any_port("127.0.0.1")
                            : (state->server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (state->port <= 0) {
        throw std::runtime_error("release server: cannot listen on 127.0.0.1 port " + std::to_string(port));
    }
    // listen_after_bind blocks this thread until server.stop() is called.
    state->thread = std::thread([state] { state->server.listen_after_bind(); });
    // Until the server runs, a stop would go unheard and the thread never end.
    while (!state->server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

ReleaseServer::~ReleaseServer() {
    // Must be set before stop(): otherwise a stalled or trickling provider keeps waiting and the
    // join below waits with it.
    state_->stopping = true;
    state_->server.stop();
    if (state_->thread.joinable()) {
        state_->thread.join();
    }
}

int ReleaseServer::port() const { return state_->port; }

std::string ReleaseServer::baseAddress() const {
    return state_->scheme + "://127.0.0.1:" + std::to_string(port());
}

void ReleaseServer::setRelease(Release release) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->release = std::move(release);
}

int ReleaseServer::requestCount() const { return state_->requests; }

}  // namespace releaseserver
