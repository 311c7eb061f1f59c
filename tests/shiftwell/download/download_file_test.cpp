// DownloadFile against the release server on loopback: a verified file is
// placed under its name, and every failure leaves Shiftwell's folder as it
// was, with the exact box the operator sees.
#include "shiftwell/download/download_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "download_test_support.h"
#include "shiftwell/download/base64.h"
#include "shiftwell/download/request_address.h"

namespace shiftwell::download {
namespace {

using downloadtest::destination;
using downloadtest::programBytes;
using releaseserver::Answer;
using releaseserver::Release;
using releaseserver::ReleaseServer;

// "Error N downloading file ..." under "Download Error".
std::string errorBox(int number, const platform::DownloadSettings& settings, const std::string& description) {
    // Box for a transfer that failed with a numbered error: the requested address as
    // requestAddress builds it from the same settings, the destination, CRLF, then the
    // description. The number is compared as given and never interpreted.
    return "Download Error: Error " + std::to_string(number) + " downloading file '" +
           requestAddress(settings) + "' to '" + destination() + "'.\r\n" + description;
}

// Box for a reply that arrived but failed signature checks; it always ends by saying nothing was
// written.
std::string unverifiedBox(const platform::DownloadSettings& settings, const std::string& reason) {
    return "Download Error: The file '" + requestAddress(settings) + "' could not be verified: " + reason +
           ". Nothing was written.";
}

// The loopback fixture supplies the sandbox `box`, the recording `outlet`, `download` and
// `settingsFor`, which points the settings at a given server.
class DownloadFileTest : public downloadtest::LoopbackDownload {
protected:
    DownloadFileTest() : LoopbackDownload("download") {}
};

TEST_F(DownloadFileTest, AVerifiedFileIsPlacedUnderItsName) {
    const std::string file = programBytes(5000);
    ReleaseServer server(downloadtest::signedRelease(file));
    // download returns true only when the file was fetched, verified and written.
    EXPECT_TRUE(download(settingsFor(server)));
    EXPECT_EQ(outlet.boxes, std::vector<std::string>{});
    EXPECT_EQ(box.readFile(destination()), file);
    // The signature stays beside the file, to be checked again where the file is used.
    EXPECT_EQ(box.listing(), (std::vector<std::string>{box.path() + "\\", destination(),
                                                       destination() + ".sig"}));
    EXPECT_EQ(box.readFile(destination() + ".sig"), downloadtest::signatureOf(file));
    // Progress must have reached the full size, with received and total both equal to the file's
    // length.
    EXPECT_TRUE(outlet.saw(file.size(), file.size()));
}

// A program file is far larger than 64 KiB; every byte of it is checked.
TEST_F(DownloadFileTest, AFileLargerThan64KiBIsVerifiedWhole) {
    // At 200000 bytes the file spans several 64 KiB pieces, so a check on the first piece alone
    // would miss the flipped last byte below.
    const std::string file = programBytes(200000);
    Release release = downloadtest::signedRelease(file);
    ReleaseServer server(release);
    EXPECT_TRUE(download(settingsFor(server)));
    EXPECT_EQ(outlet.boxes, std::vector<std::string>{});
    EXPECT_EQ(box.readFile(destination()), file);

    outlet.boxes.clear();
    // Flipping the lowest bit of the very last byte leaves the signature unchanged, so it no
    // longer matches the file.
    release.file.back() = static_cast<char>(release.file.back() ^ 1);
    server.setRelease(release);
    EXPECT_FALSE(download(settingsFor(server)));
    EXPECT_EQ(outlet.boxes, std::vector<std::string>{unverifiedBox(settingsFor(server),
                                                                    "the signature does not match the file")});
    // The file from the first download is still there, so a refused download does not replace or
    // truncate an existing file.
    EXPECT_EQ(box.readFile(destination()), file);
}

// A redirect to another http address is followed; only other protocols are refused.
TEST_F(DownloadFileTest, ARedirectToHttpIsFollowed) {
    const std::string file = programBytes(1200);
    ReleaseServer mirror(downloadtest::signedRelease(file));
    Release redirect = downloadtest::signedRelease(file);
    redirect.answer = Answer::Redirect;
    // The mirror is a second loopback server, so the redirect goes to another http address; only
    // the address matters, the query text is arbitrary.
    redirect.location = mirror.baseAddress() + "/cgi-bin/download.cgi?f=dl&v=3&b";
    ReleaseServer server(redirect);
    EXPECT_TRUE(download(settingsFor(server)));
    EXPECT_EQ(outlet.boxes, std::vector<std::string>{});
    EXPECT_EQ(box.readFile(destination()), file);
}

// A file left by an earlier attempt is replaced, never appended to.
TEST_F(DownloadFileTest, AnEarlierFileIsReplaced) {
    // The leftover file (9000 bytes of 'E') is longer than the new 400-byte file. Any appending or
    // partial overwrite would leave extra bytes, and the equality check below would fail.
    box.writeFile(destination(), programBytes(9000, 'E'));
    const std::string file = programBytes(400);
    ReleaseServer server(downloadtest::signedRelease(file));
    EXPECT_TRUE(download(settingsFor(server)));
    EXPECT_EQ(box.readFile(destination()), file);
}

// After a refusal the operator tries again and gets the file.
TEST_F(DownloadFileTest, AFailedAttemptThenASuccessfulOne) {
    Release refusal;
    refusal.answer = Answer::Message;
    refusal.message = "Downloads are closed for maintenance.";
    ReleaseServer server(refusal);
    // The refusal returns false and leaves no file behind.
    EXPECT_FALSE(download(settingsFor(server)));
    EXPECT_FALSE(box.exists(destination()));
    const std::string file = programBytes(351);
    server.setRelease(downloadtest::signedRelease(file));
    EXPECT_TRUE(download(settingsFor(server)));
    // Only the refusal's box is recorded; the successful second attempt adds none.
    EXPECT_EQ(outlet.boxes,
              std::vector<std::string>{"Download Error: Downloads are closed for maintenance.\r\n"});
    EXPECT_EQ(box.readFile(destination()), file);
}

// One failure scenario: a label that also names the test, a change to the release or the settings,
// and the expected box.
struct FailureCase {
    const char* what;
    std::function<void(Release&, platform::DownloadSettings&)> arrange;
    // The box, given the settings the download ran with.
    std::function<std::string(const platform::DownloadSettings&)> box;
};

// Mixes the loopback fixture with a FailureCase parameter, so each case gets a fresh sandbox and
// server.
class DownloadFailureTest : public DownloadFileTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailureTest, ReportsAndWritesNothing) {
    const FailureCase& c = GetParam();
    // The folder listing before the attempt; afterwards it must be identical, which means no
    // partial file and no signature file.
    const auto before = box.listing();
    Release release = downloadtest::signedRelease(programBytes(2000));
    ReleaseServer server(release);
    // The settings are taken before arrange runs, so by default they point at this server; a case
    // may then redirect or blank them.
    platform::DownloadSettings settings = settingsFor(server);
    c.arrange(release, settings);
    // arrange edited a copy, so the server must be given the changed release.
    server.setRelease(release);
    EXPECT_FALSE(download(settings));
    // The box is built from the settings after arrange, so a changed address or key appears in the
    // expected text.
    EXPECT_EQ(outlet.boxes, std::vector<std::string>{c.box(settings)});
    EXPECT_EQ(box.listing(), before);
}

// A reply taken as a plain message is shown under the title, followed by CRLF.
std::string refusedAsMessage(const std::string& text) { return "Download Error: " + text + "\r\n"; }

const FailureCase kFailures[] = {
    {"ShortReply",
     [](Release& r, platform::DownloadSettings&) {
         r.answer = Answer::Message;
         r.message = "Your licence does not cover version 3.";
     },
     [](const platform::DownloadSettings&) {
         return refusedAsMessage("Your licence does not cover version 3.");
     }},
    {"ReplyOf350Bytes",
     [](Release& r, platform::DownloadSettings&) {
         r.answer = Answer::Message;
         // A 350-byte reply is still shown as a message, like the short one above.
         r.message = std::string(350, 'x');
     },
     [](const platform::DownloadSettings&) {
         return refusedAsMessage(std::string(350, 'x'));
     }},
    {"EmptyReply",
     [](Release& r, platform::DownloadSettings&) {
         r.answer = Answer::Message;
         r.message.clear();
     },
     [](const platform::DownloadSettings&) { return refusedAsMessage(""); }},
    {"ReplyOf351BytesThatDoesNotVerify",
     [](Release& r, platform::DownloadSettings&) {
         // One byte more, 351 bytes, is handled as a file and verified. These two cases bracket
         // the length where that switch happens.
         r.file = programBytes(351);
         r.signature = downloadtest::signatureOf(programBytes(351, 'z'));
     },
     [](const platform::DownloadSettings& s) {
         return unverifiedBox(s, "the signature does not match the file");
     }},
    {"WrongSignature",
     [](Release& r, platform::DownloadSettings&) {
         r.signature = downloadtest::signatureOf(r.file);
         // Changes the character six from the end, choosing B when it is already A, so the
         // signature always differs while keeping its length.
         r.signature[r.signature.size() - 6] = r.signature[r.signature.size() - 6] == 'A' ? 'B' : 'A';
     },
     [](const platform::DownloadSettings& s) {
         return unverifiedBox(s, "the signature does not match the file");
     }},
    {"SignatureOfAnotherFile",
     [](Release& r, platform::DownloadSettings&) { r.signature = downloadtest::signatureOf(r.file + "!"); },
     [](const platform::DownloadSettings& s) {
         return unverifiedBox(s, "the signature does not match the file");
     }},
    // Signed with the release key, but for version 2: an older release.
    {"OlderSignedRelease",
     [](Release& r, platform::DownloadSettings&) {
         // A real signature over the same bytes, but its statement names version 2 while the
         // settings ask for version 3.
         r.signature = downloadtest::signatureOf(r.file, {"Quorvanta.Exe", "2", "Professional"});
     },
     [](const platform::DownloadSettings& s) {
         return unverifiedBox(s, "the signature is for version 2, not for version 3");
     }},
    {"SignatureWithoutReleaseStatement",
     [](Release& r, platform::DownloadSettings&) { r.signature = "signature"; },
     [](const platform::DownloadSettings& s) {
         return unverifiedBox(s, "the signature file does not begin with \"Quorvanta release signature\" "
                                 "(it carries no release statement)");
     }},
    {"NoKeyConfigured", [](Release&, platform::DownloadSettings& s) { s.signingKey.clear(); },
     [](const platform::DownloadSettings& s) {
         return unverifiedBox(s, "the signing key is missing ([download] signing_key is not set)");
     }},
    {"MalformedKey", [](Release&, platform::DownloadSettings& s) { s.signingKey = "c2hvcnQ="; },
     [](const platform::DownloadSettings& s) {
         return unverifiedBox(s,
                                 "the signing key ([download] signing_key) 'c2hvcnQ=' is not the base64 "
                                 "text of a 32-byte Ed25519 public key");
     }},
    {"NoBaseAddress", [](Release&, platform::DownloadSettings& s) { s.baseAddress.clear(); },
     [](const platform::DownloadSettings&) {
         return std::string("Download Error: No download address is set ([download] base_address).");
     }},
    {"ServerDown",
     [](Release&, platform::DownloadSettings& s) {
         // The temporary server is destroyed at the end of this statement, so its address has no
         // listener when the download runs.
         const std::string address = ReleaseServer(Release{}).baseAddress();  // closed again at once
         s.baseAddress = address;
     },
     [](const platform::DownloadSettings& s) {
         return errorBox(35754, s, "Unable to connect to remote host: Couldn't connect to server");
     }},
    {"NotFoundOnTheServer",
     [](Release&, platform::DownloadSettings& s) { s.baseAddress += "/elsewhere"; },
     [](const platform::DownloadSettings& s) {
         return errorBox(35750, s, "The server answered with HTTP status 404");
     }},
    {"RedirectToAnotherProtocol",
     [](Release& r, platform::DownloadSettings&) {
         r.answer = Answer::Redirect;
         r.location = "ftp://127.0.0.1/Quorvanta.Exe";
     },
     [](const platform::DownloadSettings& s) {
         return errorBox(35753, s, "Only http and https addresses are fetched, also after a redirect");
     }},
    {"ReplyOverTheSizeLimit",
     [](Release& r, platform::DownloadSettings& s) {
         // The limit is 1 MB and the file is one byte over it, 1048577 bytes. Its signature is
         // valid, so only the size limit can stop it.
         s.maxReplyMegabytes = 1;
         r.file = programBytes((1u << 20) + 1);
         r.signature = downloadtest::signatureOf(r.file);
     },
     [](const platform::DownloadSettings& s) {
         return errorBox(35750, s, "The reply is larger than 1 MB ([download] max_reply_megabytes)");
     }},
    {"StalledTransfer",
     [](Release& r, platform::DownloadSettings& s) {
         r.answer = Answer::Stall;
         r.sentBytes = 0;  // bytes already received would keep libcurl's average speed up
         // A one-second window keeps the stall case short.
         s.lowSpeedSeconds = 1;
     },
     [](const platform::DownloadSettings& s) {
         return errorBox(35761, s,
                            "The transfer stalled: less than one byte a second ([download] "
                            "low_speed_seconds = 1)");
     }},
    {"ReplyCutShort",
     [](Release& r, platform::DownloadSettings&) {
         // The reply ends after 1000 of the file's 2000 bytes.
         r.answer = Answer::CutShort;
         r.sentBytes = 1000;
     },
     [](const platform::DownloadSettings& s) {
         return errorBox(35750, s, "Transferred a partial file");
     }},
};

// Each case's `what` becomes its test name, so the labels must be distinct and valid test-name
// characters.
INSTANTIATE_TEST_SUITE_P(Failures, DownloadFailureTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& param) {
                             return std::string(param.param.what);
                         });

// The dialog was left while the transfer ran: no box, nothing written.
TEST_F(DownloadFileTest, ATransferStoppedByTheDialogWritesNothing) {
    // Listing before the attempt, compared after it to show nothing was written.
    const auto before = box.listing();
    Release release = downloadtest::signedRelease(programBytes(2000));
    // The server never finishes, so the transfer can end only through the dialog.
    release.answer = Answer::Stall;
    ReleaseServer server(release);
    // The dialog lets the transfer go on only while zero bytes have arrived; the first progress
    // report with any bytes stops it.
    outlet.goOn = [](std::uint64_t received) { return received == 0; };
    EXPECT_FALSE(download(settingsFor(server)));
    // A stop from the dialog shows no box at all, unlike every failure above.
    EXPECT_EQ(outlet.boxes, std::vector<std::string>{});
    EXPECT_EQ(box.listing(), before);
}

}  // namespace
}  // namespace shiftwell::download
