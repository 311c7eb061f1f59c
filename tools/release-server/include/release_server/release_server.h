// The release server: answers the download request
// /cgi-bin/download.cgi?f=dl&v=3&b with the program file and the same
// request followed by "&sig" with its signature. In place of the file it can
// answer with a short text (a server message, with any status), a redirect,
// a stall after the first bytes, a trickle of one byte at a time, or a reply
// cut short; the signature may be answered with a redirect. It speaks http,
// or https with a certificate and key given. Bound to 127.0.0.1 only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace releaseserver {

enum class Answer {
    File,      // the program file
    Message,   // `message` as the whole reply
    Redirect,  // a 302 to `location`
    Stall,     // `sentBytes` of the file, then nothing until the server stops
    CutShort,  // `sentBytes` of the file, then the connection closes
    Trickle,   // the file one byte every `trickleMilliseconds`
};

struct Release {
    std::string file;       // the program file's bytes
    std::string signature;  // what "&sig" answers
    Answer answer = Answer::File;
    std::string message;
    int status = 200;              // of the message
    std::string location;
    std::size_t sentBytes = 100;  // of a stall or a reply cut short
    int trickleMilliseconds = 100;
    std::string signatureLocation;  // when set, "&sig" answers a redirect there
};

// The certificate (PEM, with its chain) and private key of an https server.
struct Tls {
    std::string certificateFile;
    std::string keyFile;
};

class ReleaseServer {
public:
    // Listens on `port` (0: a free one) and serves on a thread of its own.
    // Throws std::runtime_error when the port cannot be bound.
    explicit ReleaseServer(Release release, int port = 0, std::optional<Tls> tls = std::nullopt);
    ~ReleaseServer();
    ReleaseServer(const ReleaseServer&) = delete;
    ReleaseServer& operator=(const ReleaseServer&) = delete;

    int port() const;
    // "http://127.0.0.1:PORT" (https with TLS), the [download] base_address
    // that reaches it.
    std::string baseAddress() const;
    // What later requests are answered with.
    void setRelease(Release release);
    // Requests answered so far, the signature's included.
    int requestCount() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace releaseserver
