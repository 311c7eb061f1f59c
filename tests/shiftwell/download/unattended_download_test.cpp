// `shiftwell --unattended` fetching the new program file from the release
// server on loopback, or taking it from --program-file with FILE.sig; only a
// verified file is placed.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "download_test_support.h"
#include "shiftwell/download/base64.h"
#include "test_support/program_run.h"
#include "test_support/temp_folder.h"
#include "world/standard_world.h"

namespace {

using Lines = std::vector<std::string>;
using releaseserver::Release;
using releaseserver::ReleaseServer;

// The sandbox path where a verified program file is placed.
constexpr char kPlaced[] = "C:\\Upgrade\\Quorvanta.Exe";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class UnattendedDownload : public ::testing::Test {
protected:
    // Each test gets a new sandbox built from the standard world in QV_DIST_DIR, so no test sees
    // another's files.
    UnattendedDownload() : box(world::Sandbox::create("unattended-download")) {
        world::buildWorld(box, world::standardWorldSpec(std::filesystem::path(QV_DIST_DIR)));
    }

    // Shiftwell's settings: the server and the key, with short limits.
    void configure(const std::string& baseAddress, const std::string& key) const {
        // The settings use CR LF lines; a two-second stall limit keeps a hung transfer from
        // stalling the test.
        box.writeFile("C:\\Upgrade\\shiftwell.ini", "[download]\r\nbase_address = " + baseAddress +
                                                        "\r\nsigning_key = " + key +
                                                        "\r\nconnect_timeout_seconds = 5\r\n"
                                                        "low_speed_seconds = 2\r\n");
    }

    // Runs shiftwell from C:\Upgrade with the sandbox's own options, unattended, for the Stocks
    // path, with any extra arguments last.
    testsupport::ProgramResult run(const Lines& extra = {}) {
        Lines args = box.optionArgs();
        for (const char* a : {"--unattended", "--accept-gbl-deletion", "--path", "D:\\Trading\\Stocks"}) {
            args.push_back(a);
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return testsupport::runProgram(box.host("C:\\Upgrade\\shiftwell"), args, box.host("C:\\Upgrade"));
    }

    world::Sandbox box;
};

// The road goes on past the download to its end: the file is in
// Shiftwell's folder, and the upgraded installation gets it.
TEST_F(UnattendedDownload, AVerifiedDownloadIsPlacedAndTheRunGoesToItsEnd) {
    // 4096 program bytes, then a 40-byte marker: 20 characters of two bytes each.
    std::string file = downloadtest::programBytes(4096);
    for (const char c : std::string("Professional_Edition")) {  // the edition marker, UTF-16LE
        file += c;
        file += '\0';
    }
    ReleaseServer server(downloadtest::signedRelease(file));
    configure(server.baseAddress(), downloadtest::testKeyText());
    const auto r = run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.err, "Done: Download Complete\n")) << r.err;
    EXPECT_EQ(box.readFile(kPlaced), file);
    // The partial download file is gone once the verified file is in place.
    EXPECT_FALSE(box.exists("C:\\Upgrade\\Quorvanta.Exe.download"));
    // The signature file is kept beside the placed program.
    EXPECT_EQ(box.readFile("C:\\Upgrade\\Quorvanta.Exe.sig"), downloadtest::signatureOf(file));
    EXPECT_TRUE(has(r.out, "Adding Path: D:\\Trading\\Stocks\n")) << r.out;
    EXPECT_TRUE(has(r.out, "Below is a list of the folders and files that have been changed.\n")) << r.out;
    // The upgraded installation received the same bytes.
    EXPECT_EQ(box.readFile("C:\\Program Files\\Quorvanta-01-Stocks\\Quorvanta.Exe"), file);
}

TEST_F(UnattendedDownload, AFailedDownloadExitsWithOneAndWritesNothing) {
    Release release = downloadtest::signedRelease(downloadtest::programBytes(4096));
    // A valid signature of other content, so verification fails after the transfer.
    release.signature = downloadtest::signatureOf("another file");
    ReleaseServer server(release);
    configure(server.baseAddress(), downloadtest::testKeyText());
    const auto before = box.listing();
    const auto r = run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Download Error: The file '" + server.baseAddress() +
                         "/cgi-bin/download.cgi?f=dl&v=3&b' could not be verified: the signature "
                         "does not match the file. Nothing was written.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(box.listing(), before);
}

TEST_F(UnattendedDownload, AServerMessageIsShownOnOneLine) {
    Release release;
    release.answer = releaseserver::Answer::Message;
    release.message = "No release for this licence.";
    ReleaseServer server(release);
    configure(server.baseAddress(), downloadtest::testKeyText());
    const auto r = run();
    EXPECT_EQ(r.status, 1);
    // In unattended mode the line break after the server's message is shown as " | ", keeping the
    // refusal on one line.
    EXPECT_EQ(r.err, "Download Error: No release for this licence. | \n");
}

TEST_F(UnattendedDownload, NoBaseAddressIsADownloadError) {
    // An empty base address gives an empty request address, which shiftwell reports before any
    // connection.
    configure("", downloadtest::testKeyText());
    const auto before = box.listing();
    const auto r = run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Download Error: No download address is set ([download] base_address).\n");
    EXPECT_EQ(box.listing(), before);
}

// --program-file goes through the same check, with the signature in FILE.sig.
TEST_F(UnattendedDownload, AProgramFileIsPlacedOnlyWithAGoodSignature) {
    // The program file lives outside the sandbox, as an operator's own copy would.
    testsupport::TempFolder folder;
    const std::string file = downloadtest::programBytes(1000);
    const std::string good = downloadtest::signatureOf(file);
    struct Case {
        const char* what;
        std::optional<std::string> signature;  // FILE.sig; none: no such file
        std::string refusal;                    // empty: placed
    };
    const Case cases[] = {
        // Refusals first: they must find the world as it was.
        {"signature of another file", downloadtest::signatureOf(file + "x"),
         "the signature does not match the file"},
        {"no signature file", std::nullopt, "it has no signature ({FILE}.sig is missing)"},
        {"signature of an older release", downloadtest::signatureOf(file, {"Quorvanta.Exe", "2", "Professional"}),
         "the signature is for version 2, not for version 3"},
        {"raw signature", good, ""},

    };
    // No base address, so the program file is the only source of a new program.
    configure("", downloadtest::testKeyText());
    const auto before = box.listing();
    for (const Case& c : cases) {
        // Each case rewrites the program file and removes any .sig a previous case left.
        const auto program = folder.write("Quorvanta.Exe", file);
        std::filesystem::remove(program.string() + ".sig");
        if (c.signature) {
            folder.write("Quorvanta.Exe.sig", *c.signature);
        }
        const auto r = run({"--program-file", program.string()});
        if (c.refusal.empty()) {
            EXPECT_EQ(box.readFile(kPlaced), file) << c.what;
            EXPECT_FALSE(has(r.err, "Download Error")) << c.what << r.err;
        } else {
            std::string refusal = c.refusal;
            // The placeholder is replaced with the actual path, known only at run time; 6 is the
            // length of "{FILE}".
            if (const auto at = refusal.find("{FILE}"); at != std::string::npos) {
                refusal.replace(at, 6, program.string());
            }
            EXPECT_EQ(r.status, 1) << c.what;
            EXPECT_EQ(r.err, "Download Error: The file '" + program.string() +
                                 "' could not be verified: " + refusal + ". Nothing was written.\n")
                << c.what;
            EXPECT_EQ(box.listing(), before) << c.what;
        }
        // Removes a placed file so the next case starts without it.
        if (box.exists(kPlaced)) {
            std::filesystem::remove(box.host(kPlaced));
        }
    }
}

}  // namespace
