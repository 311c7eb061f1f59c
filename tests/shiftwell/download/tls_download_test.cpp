// The download over https from the release server on loopback, with the test
// certificates of tests/data/tls (a test authority and a certificate it
// signed for 127.0.0.1 only): the certificate and the host name are checked,
// against [download] ca_file when it is set, and a redirect never leads from
// https down to http.
#include <gtest/gtest.h>

#include <memory>

#include "download_test_support.h"
#include "shiftwell/download/download_file.h"
#include "shiftwell/download/request_address.h"

namespace shiftwell::download {
namespace {

using downloadtest::destination;
using releaseserver::Release;
using releaseserver::ReleaseServer;

// The path and query that requestAddress appends to the base address; error boxes quote the whole
// address.
constexpr char kQuery[] = "/cgi-bin/download.cgi?f=dl&v=3&b";
// QV_TLS_DIR comes from the build and names the folder of the test authority and server
// certificates.
const std::string kTls = QV_TLS_DIR;

// Passing this certificate and key to a ReleaseServer makes it serve https.
releaseserver::Tls testCertificate() { return {kTls + "/server.pem", kTls + "/server-key.pem"}; }

class TlsDownload : public downloadtest::LoopbackDownload {
protected:
    TlsDownload() : LoopbackDownload("tls-download") {}

    // The skip sits in SetUp, so the fixture is still constructed on every platform.
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "the release server on loopback serves https on Linux only (no TLS library in the "
                        "Windows build); https through WinHTTP is tested by "
                        "tests/windows/unattended_upgrade_under_wine";
#endif
    }

    // An empty caFile adds no authority, so only the authorities the system trusts apply.
    platform::DownloadSettings settings(const std::string& baseAddress, const std::string& caFile) const {
        platform::DownloadSettings s;
        s.baseAddress = baseAddress;
        s.signingKey = downloadtest::testKeyText();
        s.connectTimeoutSeconds = 5;
        s.caFile = caFile;
        return s;
    }

    // The header and the description are joined by CR LF.
    std::string errorBox(const std::string& baseAddress, const std::string& description) const {
        return "Download Error: Error 35755 downloading file '" + baseAddress + kQuery + "' to '" + destination() +
               "'.\r\n" + description;
    }

    const std::string file = downloadtest::programBytes(2500);
};

TEST_F(TlsDownload, TheAuthorityOfTheSettingsIsTrusted) {
    ReleaseServer server(downloadtest::signedRelease(file), 0, testCertificate());
    // A prefix check: rfind at position 0 returns 0 only when the address begins with https on
    // loopback.
    EXPECT_EQ(server.baseAddress().rfind("https://127.0.0.1:", 0), 0u);
    EXPECT_TRUE(download(settings(server.baseAddress(), kTls + "/ca.pem")));
    // A verified download shows no box at all.
    EXPECT_EQ(outlet.boxes, std::vector<std::string>{});
    EXPECT_EQ(box.readFile(destination()), file);
}

TEST_F(TlsDownload, RefusedConnections) {
    ReleaseServer server(downloadtest::signedRelease(file), 0, testCertificate());
    // The same server reached by the name localhost, which the certificate does not name.
    const std::string byName = "https://localhost:" + std::to_string(server.port());
    struct Case {
        const char* what;
        std::string baseAddress;
        std::string caFile;
        std::string description;
    };
    const Case cases[] = {
        {"an authority the system does not know", server.baseAddress(), "",
         "The server's certificate is refused: SSL certificate problem: unable to get local issuer certificate"},
        {"a host name the certificate does not name", byName, kTls + "/ca.pem",
         "The server's certificate is refused: SSL: no alternative certificate subject name matches target host "
         "name 'localhost'"},
    };
    for (const Case& c : cases) {
        outlet.boxes.clear();
        // A snapshot of the sandbox, so the test can show that a refused connection writes
        // nothing.
        const auto before = box.listing();
        EXPECT_FALSE(download(settings(c.baseAddress, c.caFile))) << c.what;
        EXPECT_EQ(outlet.boxes, std::vector<std::string>{errorBox(c.baseAddress, c.description)}) << c.what;
        EXPECT_EQ(box.listing(), before) << c.what;
    }
}

TEST_F(TlsDownload, ARedirectFromHttpsToHttpIsRefused) {
    // A plain http server the redirect points to.
    ReleaseServer plain(downloadtest::signedRelease(file));
    Release down = downloadtest::signedRelease(file);
    down.answer = releaseserver::Answer::Redirect;
    down.location = plain.baseAddress() + kQuery;
    ReleaseServer server(down, 0, testCertificate());
    const auto before = box.listing();
    EXPECT_FALSE(download(settings(server.baseAddress(), kTls + "/ca.pem")));
    EXPECT_EQ(outlet.boxes, std::vector<std::string>{errorBox(
                                server.baseAddress(), "A redirect from https to http is refused (" +
                                                          plain.baseAddress() + kQuery + ")")});
    EXPECT_EQ(box.listing(), before);
    // No request reached the http server: the redirect is refused before it is followed.
    EXPECT_EQ(plain.requestCount(), 0);
}

}  // namespace
}  // namespace shiftwell::download
