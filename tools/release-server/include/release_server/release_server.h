// The release server: answers the download request
// /cgi-bin/download.cgi?f=dl&v=3&b with the program file and the same
// request followed by "&sig" with its signature. In place of the file it can
// answer with a short text (a server message), a redirect, a stall after the
// first bytes, or a reply cut short. Bound to 127.0.0.1 only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace releaseserver {

enum class Answer {
    File,      // the program file
    Message,   // `message` as the whole reply
    Redirect,  // a 302 to `location`
    Stall,     // `sentBytes` of the file, then nothing until the server stops
    CutShort,  // `sentBytes` of the file, then the connection closes
};

struct Release {
    std::string file;       // the program file's bytes
    std::string signature;  // what "&sig" answers
    Answer answer = Answer::File;
    std::string message;
    std::string location;
    std::size_t sentBytes = 100;  // of a stall or a reply cut short
};

class ReleaseServer {
public:
    // Listens on `port` (0: a free one) and serves on a thread of its own.
    // Throws std::runtime_error when the port cannot be bound.
    explicit ReleaseServer(Release release, int port = 0);
    ~ReleaseServer();
    ReleaseServer(const ReleaseServer&) = delete;
    ReleaseServer& operator=(const ReleaseServer&) = delete;

    int port() const;
    // "http://127.0.0.1:PORT", the [download] base_address that reaches it.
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
