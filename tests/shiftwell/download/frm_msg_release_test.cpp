// frmMsg, offscreen, against releases that must not be taken and servers
// that misbehave: each ends in the one box under "Download Error" and leaves Shiftwell's folder as it was.
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

#include "download_test_support.h"
#include "shiftwell/download/frm_msg.h"
#include "shiftwell/download/request_address.h"
#include "world/sandbox.h"

namespace shiftwell::download {
namespace {

using releaseserver::Release;
using releaseserver::ReleaseServer;

// One refusal: arrange spoils a correctly signed release before the server starts, and box builds
// the single expected message from the request address.
struct DialogCase {
    const char* what;
    std::function<void(Release&)> arrange;
    std::function<std::string(const std::string& request)> box;
};

class FrmMsgRelease : public ::testing::TestWithParam<DialogCase> {
protected:
    // The dialog is given C:\Upgrade as its folder, so it has to exist before each case.
    FrmMsgRelease() { box.makeFolder("C:\\Upgrade"); }

    world::Sandbox box = world::Sandbox::create("frmmsg-release", {'C'});
    // Declared after box, so the sandbox exists when its file system is taken.
    std::unique_ptr<platform::FileSystem> fs = box.fileSystem();
    std::string sfrmMsg;
};

TEST_P(FrmMsgRelease, IsRefusedWithOneBox) {
    // Starts from a release that would verify, so each case's failure comes only from its arrange
    // step.
    Release release = downloadtest::signedRelease(downloadtest::programBytes(3000));
    GetParam().arrange(release);
    ReleaseServer server(release);
    platform::DownloadSettings settings;
    settings.baseAddress = server.baseAddress();
    settings.signingKey = downloadtest::testKeyText();
    settings.connectTimeoutSeconds = 5;
    FrmMsg dialog(sfrmMsg, *fs, "C:\\Upgrade", settings);
    std::vector<std::string> boxes;
    dialog.setBoxHook([&](const std::string& text, const std::string& title, BoxIcon) {
        boxes.push_back(title + ": " + text);
    });
    dialog.show();
    // Taken after show and before the click, so only what the download changes is compared.
    const auto before = box.listing();
    dialog.cmdDownload->click();
    // The expected list holds one string, so a second box, such as a success after the error,
    // fails the test.
    EXPECT_EQ(boxes, std::vector<std::string>{GetParam().box(requestAddress(settings))});
    EXPECT_EQ(box.listing(), before);
    // The button is enabled again after a refusal, so another attempt can be made.
    EXPECT_TRUE(dialog.cmdDownload->isEnabled());
}

// Wraps a reason in the full error text: request R and reason x give "Download Error: The file 'R'
// could not be verified: x. Nothing was written."
std::string unverified(const std::string& request, const std::string& reason) {
    return "Download Error: The file '" + request + "' could not be verified: " + reason + ". Nothing was written.";
}

const DialogCase kCases[] = {
    {"OlderSignedRelease",
     [](Release& r) { r.signature = downloadtest::signatureOf(r.file, {"Quorvanta.Exe", "2", "Professional"}); },
     [](const std::string& request) {
         // The file and key are right, but the statement names version 2 while the dialog expects
         // version 3.
         return unverified(request, "the signature is for version 2, not for version 3");
     }},
    {"SignatureOfTheBytesAlone",
     [](Release& r) {
         // A bare signature over the file's bytes, without the release statement that
         // signatureFile adds around it.
         const auto raw = releasesigning::sign(downloadtest::testKey().privateKey, downloadtest::toBytes(r.file));
         r.signature.assign(raw.begin(), raw.end());
     },
     [](const std::string& request) {
         return unverified(request,
                           "the signature file does not begin with \"Quorvanta release signature\" (it carries "
                           "no release statement)");
     }},
    {"RefusalWithStatus403",
     [](Release& r) {
         // The server answers with status 403 and its own text instead of the file; the box shows
         // that text plus CR LF, without the verification wrapper.
         r.answer = releaseserver::Answer::Message;
         r.status = 403;
         r.message = "This licence has expired.";
     },
     [](const std::string&) { return std::string("Download Error: This licence has expired.\r\n"); }},
    {"OversizedSignatureReply",
     [](Release& r) { r.signature = std::string(5000, 's'); },
     [](const std::string& request) {
         // 5000 bytes exceed the 4096-byte limit the expected text names; the signature is fetched
         // from the request address with "&sig" appended.
         return unverified(request, "its signature could not be fetched from '" + request +
                                        "&sig' (Error 35750: The reply is larger than 4096 bytes)");
     }},
};

// Each case's what becomes its test name, so it has to be unique and usable as a name.
INSTANTIATE_TEST_SUITE_P(Releases, FrmMsgRelease, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.what); });

// Over https the dialog refuses a server whose certificate it cannot trust,
// and takes the file once [download] ca_file names the authority.
TEST(FrmMsgTls, TheCertificateIsCheckedAgainstCaFile) {
    // A macro naming the folder that holds server.pem, server-key.pem and ca.pem.
    const std::string tls = QV_TLS_DIR;
    const std::string file = downloadtest::programBytes(3000);
    // The Tls pair gives the server a certificate and key, so it serves over TLS.
    ReleaseServer server(downloadtest::signedRelease(file), 0,
                         releaseserver::Tls{tls + "/server.pem", tls + "/server-key.pem"});
    world::Sandbox box = world::Sandbox::create("frmmsg-tls", {'C'});
    box.makeFolder("C:\\Upgrade");
    const auto fs = box.fileSystem();
    std::string sfrmMsg;
    platform::DownloadSettings settings;
    settings.baseAddress = server.baseAddress();
    settings.signingKey = downloadtest::testKeyText();
    std::vector<std::string> boxes;
    // Two attempts against one server and one sandbox: first with no ca_file, which must be
    // refused, then naming ca.pem, which must succeed; boxes collects both.
    for (const std::string& caFile : {std::string(), tls + "/ca.pem"}) {
        settings.caFile = caFile;
        // A new dialog on each pass, built from the settings with that pass's caFile.
        FrmMsg dialog(sfrmMsg, *fs, "C:\\Upgrade", settings);
        dialog.setBoxHook([&](const std::string& text, const std::string& title, BoxIcon) {
            boxes.push_back(title + ": " + text);
        });
        dialog.show();
        dialog.cmdDownload->click();
    }
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Download Error: Error 35755 downloading file '" + requestAddress(settings) +
                             "' to 'C:\\Upgrade\\Quorvanta.Exe'.\r\nThe server's certificate is refused: SSL "
                             "certificate problem: unable to get local issuer certificate",
                         "Done: Download Complete"}));
    // Only the second attempt wrote the file, so its content must equal what was served.
    EXPECT_EQ(box.readFile("C:\\Upgrade\\Quorvanta.Exe"), file);
}

}  // namespace
}  // namespace shiftwell::download
