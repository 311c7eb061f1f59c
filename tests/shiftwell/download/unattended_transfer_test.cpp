// `shiftwell --unattended` against a release server that misbehaves: a
// refusal with an error status, a redirect loop, an older signed release.
// Each is told on one line and leaves the machine as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "download_test_support.h"
#include "platform/host_entry.h"
#include "test_support/program_run.h"
#include "world/standard_world.h"

namespace {

using releaseserver::Release;
using releaseserver::ReleaseServer;

// The path and query shiftwell requests, quoted in each error line.
constexpr char kQuery[] = "/cgi-bin/download.cgi?f=dl&v=3&b";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// 1234567 -> "1,234,567", as the plan writes its figures.
std::string grouped(std::uint64_t bytes) {
    std::string digits = std::to_string(bytes);
    // Commas are inserted from the right so earlier positions do not move: for "1234567", at 4
    // gives "1234,567", then at 1 gives "1,234,567", and at -2 the loop ends. Up to three digits
    // get no comma.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

class UnattendedTransfer : public ::testing::Test {
protected:
    // Each test gets a new sandbox built from the standard world.
    UnattendedTransfer() : box(world::Sandbox::create("unattended-transfer")) {
        world::buildWorld(box, world::standardWorldSpec(std::filesystem::path(QV_DIST_DIR)));
    }

    testsupport::ProgramResult run(const ReleaseServer& server, const std::string& extraSettings = "",
                                   const std::vector<std::string>& extraArgs = {}) {
        // The settings file is rewritten on every run; extraSettings is appended after the
        // timeouts, so its lines fall in the [download] section.
        box.writeFile("C:\\Upgrade\\shiftwell.ini", "[download]\r\nbase_address = " + server.baseAddress() +
                                                        "\r\nsigning_key = " + downloadtest::testKeyText() +
                                                        "\r\nconnect_timeout_seconds = 5\r\n" + extraSettings);
        std::vector<std::string> args = box.optionArgs();
        for (const char* a : {"--unattended", "--accept-gbl-deletion", "--path", "D:\\Trading\\Stocks"}) {
            args.push_back(a);
        }
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        return testsupport::runProgram(box.host("C:\\Upgrade\\shiftwell"), args, box.host("C:\\Upgrade"));
    }

    world::Sandbox box;
};

// Each case gets a new server and compares standard error exactly, with nothing on standard
// output.
TEST_F(UnattendedTransfer, EachRefusalIsOneLineAndChangesNothing) {
    const std::string file = downloadtest::programBytes(3000);
    struct Case {
        const char* what;
        std::function<void(Release&, const ReleaseServer&)> arrange;
        std::function<std::string(const ReleaseServer&)> err;
    };
    const Case cases[] = {
        {"refusal with status 403",
         [](Release& r, const ReleaseServer&) {
             // A message reply with status 403 and a short body, shown as the server's own words.
             r.answer = releaseserver::Answer::Message;
             r.status = 403;
             r.message = "This licence has expired.";
         },
         [](const ReleaseServer&) { return std::string("Download Error: This licence has expired. | \n"); }},
        {"redirect loop",
         [](Release& r, const ReleaseServer& s) {
             // The server redirects to its own address, so the chain never ends.
             r.answer = releaseserver::Answer::Redirect;
             r.location = s.baseAddress() + kQuery;
         },
         [](const ReleaseServer& s) {
             // The CR LF of the error box is shown as " | " on the single line.
             return "Download Error: Error 35750 downloading file '" + s.baseAddress() + kQuery +
                    "' to 'C:\\Upgrade\\Quorvanta.Exe'. | More than 5 redirects\n";
         }},
        {"older signed release",
         [&](Release& r, const ReleaseServer&) {
             // Signed by the right key but for version 2, which the statement check refuses.
             r.signature = downloadtest::signatureOf(file, {"Quorvanta.Exe", "2", "Professional"});
         },
         [](const ReleaseServer& s) {
             return "Download Error: The file '" + s.baseAddress() + kQuery +
                    "' could not be verified: the signature is for version 2, not for version 3. Nothing was "
                    "written.\n";
         }},
    };
    for (const Case& c : cases) {
        // The server starts with a good release and is then given the arranged one, because the
        // redirect case needs the server's own address.
        ReleaseServer server(downloadtest::signedRelease(file));
        Release release = downloadtest::signedRelease(file);
        c.arrange(release, server);
        server.setRelease(release);
        // Taken before the run, so a refusal that changed any file would fail the comparison.
        const auto before = box.listing();
        const auto r = run(server);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err, c.err(server)) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(box.listing(), before) << c.what;
    }
}

// A dry run places no program file: it fetches the signature file alone
// and counts in the program folder the length its "bytes:" line announces.
// Where that cannot be learned it says why and goes on.
TEST_F(UnattendedTransfer, ADryRunCountsTheLengthTheSignatureAnnounces) {
    // 300000 bytes, large enough that rounding to the allocation unit shows in the count.
    const std::string file = downloadtest::programBytes(300000);
    // When the host's allocation unit is not known, a unit of 1 leaves sizes unrounded.
    const std::uint64_t unit = platform::hostAllocationUnit(box.root()).value_or(1);
    // Rounds up to whole units: with a unit of 4096, 300000 becomes 74 units, 303104 bytes.
    const auto rounded = [unit](std::uint64_t bytes) { return (bytes + unit - 1) / unit * unit; };
    // Dirscout.Exe is already in C:\Upgrade and counts among the program files in each case.
    const std::uint64_t dirscout = rounded(std::filesystem::file_size(box.host("C:\\Upgrade\\Dirscout.Exe")));
    // A leftover file with this name is not counted: the second case expects Dirscout alone.
    box.writeFile("C:\\Upgrade\\Quorvanta.Exe", "MZ left from an earlier start");
    const auto before = box.listing();
    struct Case {
        const char* what;
        std::string signature;
        std::uint64_t programFiles;  // counted on C:
        const char* err;             // a part of standard error
    };
    const Case cases[] = {
        {"the release's signature", downloadtest::signatureOf(file), rounded(300000) + dirscout, ""},
        {"not a signature file", "a text that is not a signature file", dirscout,
         "shiftwell: the length of the new program file is not known (from '"},
    };
    for (const Case& c : cases) {
        Release release = downloadtest::signedRelease(file);
        release.signature = c.signature;
        ReleaseServer server(release);
        const auto r = run(server, "", {"--dry-run"});
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        // A dry run fetches the signature file and never the program file.
        EXPECT_EQ(server.requestCount(), 1) << c.what << ": the signature only";
        // The plan prints its figures with grouping commas.
        EXPECT_TRUE(has(r.out, "program files " + grouped(c.programFiles))) << c.what << "\n" << r.out;
        EXPECT_TRUE(has(r.err, c.err)) << c.what << "\n" << r.err;
        // The dry run leaves the sandbox exactly as it was.
        EXPECT_EQ(box.listing(), before) << c.what;
    }
}

// Over https with the authority named in the settings, the upgrade goes on;
// without it, the server is not trusted.
TEST_F(UnattendedTransfer, HttpsWithCaFile) {
    // The test authority and certificates from the build.
    const std::string tls = QV_TLS_DIR;
    const std::string file = downloadtest::programBytes(3000);
    ReleaseServer server(downloadtest::signedRelease(file), 0,
                         releaseserver::Tls{tls + "/server.pem", tls + "/server-key.pem"});
    // Without ca_file the server's authority is unknown, so the run stops with exit status 1.
    auto r = run(server);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Download Error: Error 35755 downloading file '" + server.baseAddress() + kQuery +
                         "' to 'C:\\Upgrade\\Quorvanta.Exe'. | The server's certificate is refused: SSL certificate "
                         "problem: unable to get local issuer certificate\n");
    // With the test authority appended to [download], the same server is trusted and the file is
    // placed.
    r = run(server, "ca_file = " + tls + "/ca.pem\r\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(box.readFile("C:\\Upgrade\\Quorvanta.Exe"), file);
}

}  // namespace
