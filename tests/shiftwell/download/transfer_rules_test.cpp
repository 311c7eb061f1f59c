// The transfer's rules against a release server that misbehaves: where
// redirects may lead, where the signature comes from, how long a transfer
// may take and how large a signature may be, and what the operator is shown
// of a reply with an error status. Nothing is written in any failure.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "download_test_support.h"
#include "shiftwell/download/download_file.h"
#include "shiftwell/download/request_address.h"

namespace shiftwell::download {
namespace {

using downloadtest::destination;
using releaseserver::Answer;
using releaseserver::Release;
using releaseserver::ReleaseServer;

constexpr char kQuery[] = "/cgi-bin/download.cgi?f=dl&v=3&b";

class TransferRules : public downloadtest::LoopbackDownload {
protected:
    TransferRules() : LoopbackDownload("transfer-rules") {}

    // The loopback limits, and a whole transfer in 20 seconds at the most.
    platform::DownloadSettings settingsFor(const ReleaseServer& server) const {
        platform::DownloadSettings settings = LoopbackDownload::settingsFor(server);
        settings.transferTimeoutSeconds = 20;
        return settings;
    }

    std::string errorBox(int number, const ReleaseServer& server, const std::string& description) const {
        return "Download Error: Error " + std::to_string(number) + " downloading file '" + server.baseAddress() +
               kQuery + "' to '" + destination() + "'.\r\n" + description;
    }

    std::string unverifiedBox(const ReleaseServer& server, const std::string& reason) const {
        return "Download Error: The file '" + server.baseAddress() + kQuery + "' could not be verified: " +
               reason + ". Nothing was written.";
    }

    // Downloads from `server` with `settings`, expecting one box and nothing written.
    void expectRefused(const platform::DownloadSettings& settings, const std::string& expectedBox) {
        const auto before = box.listing();
        EXPECT_FALSE(download(settings));
        EXPECT_EQ(outlet.boxes, std::vector<std::string>{expectedBox});
        EXPECT_EQ(box.listing(), before);
    }

    const std::string file = downloadtest::programBytes(2000);
};

TEST_F(TransferRules, RedirectsEndAfterFive) {
    ReleaseServer server(downloadtest::signedRelease(file));
    Release loop = downloadtest::signedRelease(file);
    loop.answer = Answer::Redirect;
    loop.location = server.baseAddress() + kQuery;
    server.setRelease(loop);
    expectRefused(settingsFor(server), errorBox(35750, server, "More than 5 redirects"));
    EXPECT_EQ(server.requestCount(), 6);
}

// The file moved to a mirror: the signature is asked of the mirror, the
// server the file came from, not of the first one.
TEST_F(TransferRules, TheSignatureComesFromWhereTheFileCameFrom) {
    ReleaseServer mirror(downloadtest::signedRelease(file));
    Release moved = downloadtest::signedRelease(file);
    moved.answer = Answer::Redirect;
    moved.location = mirror.baseAddress() + kQuery;
    moved.signature = downloadtest::signatureOf(downloadtest::programBytes(2000, 'o'));
    ReleaseServer first(moved);
    EXPECT_TRUE(download(settingsFor(first)));
    EXPECT_EQ(outlet.boxes, std::vector<std::string>{});
    EXPECT_EQ(box.readFile(destination()), file);
    EXPECT_EQ(first.requestCount(), 1);
    EXPECT_EQ(mirror.requestCount(), 2);
}

TEST_F(TransferRules, TheSignatureMayNotBeRedirectedToAnotherServer) {
    ReleaseServer other(downloadtest::signedRelease(file));
    Release release = downloadtest::signedRelease(file);
    release.signatureLocation = other.baseAddress() + kQuery + "&sig";
    ReleaseServer server(release);
    expectRefused(settingsFor(server),
                  unverifiedBox(server, "its signature could not be fetched from '" + server.baseAddress() + kQuery +
                                            "&sig' (Error 35755: A redirect to another server is refused here (" +
                                            other.baseAddress() + kQuery + "&sig))"));
    EXPECT_EQ(other.requestCount(), 0);
}

TEST_F(TransferRules, ASignatureReplyOfMoreThan4096BytesIsRefused) {
    Release release = downloadtest::signedRelease(file);
    release.signature += std::string(4097 - release.signature.size(), '\n');
    ReleaseServer server(release);
    expectRefused(settingsFor(server),
                  unverifiedBox(server, "its signature could not be fetched from '" + server.baseAddress() + kQuery +
                                            "&sig' (Error 35750: The reply is larger than 4096 bytes)"));
}

// One byte every 100 ms passes the stall check; the time limit of the whole
// transfer ends it.
TEST_F(TransferRules, ATricklingReplyEndsAtTheTransferTimeLimit) {
    Release release = downloadtest::signedRelease(downloadtest::programBytes(400));
    release.answer = Answer::Trickle;
    ReleaseServer server(release);
    platform::DownloadSettings settings = settingsFor(server);
    settings.transferTimeoutSeconds = 2;
    expectRefused(settings, errorBox(35761, server,
                                     "The transfer took longer than 2 seconds ([download] "
                                     "transfer_timeout_seconds)"));
}

// A zero in the settings does not turn the stall check off.
TEST_F(TransferRules, TheStallCheckCannotBeTurnedOff) {
    Release release = downloadtest::signedRelease(file);
    release.answer = Answer::Stall;
    release.sentBytes = 0;
    ReleaseServer server(release);
    platform::DownloadSettings settings = settingsFor(server);
    settings.lowSpeedSeconds = 0;
    expectRefused(settings, errorBox(35761, server,
                                     "The transfer stalled: less than one byte a second ([download] "
                                     "low_speed_seconds = 1)"));
}

// A short reply is the server's message whatever its status; a longer one
// with an error status names the status.
TEST_F(TransferRules, RepliesWithAnErrorStatus) {
    struct Case {
        int status;
        std::string body;
        std::function<std::string(const ReleaseServer&)> box;
    };
    const Case cases[] = {
        {403, "Your licence does not cover version 3.",
         [](const ReleaseServer&) { return std::string("Download Error: Your licence does not cover version 3.\r\n"); }},
        {503, std::string(350, 'm'), [](const ReleaseServer&) { return "Download Error: " + std::string(350, 'm') + "\r\n"; }},
        {403, std::string(351, 'x'),
         [this](const ReleaseServer& s) { return errorBox(35750, s, "The server answered with HTTP status 403"); }},
        {500, "", [this](const ReleaseServer& s) { return errorBox(35750, s, "The server answered with HTTP status 500"); }},
    };
    for (const Case& c : cases) {
        Release release;
        release.answer = Answer::Message;
        release.status = c.status;
        release.message = c.body;
        ReleaseServer server(release);
        outlet.boxes.clear();
        expectRefused(settingsFor(server), c.box(server));
        EXPECT_EQ(server.requestCount(), 1) << c.status;
    }
}

}  // namespace
}  // namespace shiftwell::download
