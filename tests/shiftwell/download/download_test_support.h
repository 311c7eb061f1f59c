// What the download tests share: a signing key made once, program files of
// a given size with their signatures, a sandbox with Shiftwell's folder, an
// outlet that records the boxes, and a download from a release server on
// loopback.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/settings.h"
#include "release_server/release_server.h"
#include "release_signing/release_signing.h"
#include "shiftwell/download/download_outlet.h"
#include "upgrade_folder.h"
#include "world/sandbox.h"

namespace downloadtest {

using Bytes = std::vector<std::uint8_t>;

// One key pair for the whole test program.
const releasesigning::KeyPair& testKey();
// Its public key as [download] signing_key holds it.
std::string testKeyText();

// A program file of `size` bytes whose content depends on `seed`, with the
// Professional edition's marker when it has room for it (41 bytes).
std::string programBytes(std::size_t size, char seed = 'Q');
// The signature file of `file` with the test key, as the release of this
// upgrade (Quorvanta.Exe, version 3, the edition of its marker)...
std::string signatureOf(const std::string& file);
// ... or as another release.
std::string signatureOf(const std::string& file, const releasesigning::Release& release);
// The release of a file signed with the test key.
releaseserver::Release signedRelease(const std::string& file);
// Writes a program file and its signature beside it (FILE.sig) into the sandbox.
void placeSignedProgram(const world::Sandbox& box, const std::string& winPath, const std::string& file);

Bytes toBytes(const std::string& text);

// Records each box as "TITLE: text"; transferGoesOn asks `goOn`.
class RecordingOutlet : public shiftwell::download::DownloadOutlet {
public:
    void messageBox(const std::string& text, const std::string& title,
                    shiftwell::download::BoxIcon) override {
        boxes.push_back(title + ": " + text);
    }
    bool transferGoesOn(std::uint64_t received, std::uint64_t expected) override {
        progress.emplace_back(received, expected);
        return goOn ? goOn(received) : true;
    }
    bool saw(std::uint64_t received, std::uint64_t expected) const {
        return std::find(progress.begin(), progress.end(), std::pair(received, expected)) != progress.end();
    }

    std::vector<std::string> boxes;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;  // received, expected
    std::function<bool(std::uint64_t received)> goOn;
};

// Where a download in Shiftwell's folder (an UpgradeFolder) puts the program file.
std::string destination();

// DownloadFile into destination() in an empty UpgradeFolder, its boxes recorded.
class LoopbackDownload : public ::testing::Test {
protected:
    explicit LoopbackDownload(const std::string& sandboxName);

    // The server's base address, the test key and short connection limits;
    // tests change them.
    platform::DownloadSettings settingsFor(const releaseserver::ReleaseServer& server) const;
    bool download(const platform::DownloadSettings& settings);

    UpgradeFolder box;
    std::unique_ptr<platform::FileSystem> fs;
    RecordingOutlet outlet;
};

}  // namespace downloadtest
