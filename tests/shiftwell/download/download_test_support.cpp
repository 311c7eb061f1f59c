/*
 * Builds what the download tests share: one key pair generated on first use and reused, synthetic
 * program files, signature files over them, and a loopback download. signedRelease and
 * placeSignedProgram both go through signatureOf, so a served release and a file in a sandbox
 * carry signatures from the same testKey. settingsFor passes that key's public half to the
 * download as text. LoopbackDownload opens its sandbox in the constructor, and download writes
 * into destination() through that file system, reporting to outlet.
 */
#include "download_test_support.h"

#include "shiftwell/download/base64.h"
#include "shiftwell/download/download_file.h"
#include "shiftwell/download/release_statement.h"
#include "shiftwell/download/request_address.h"

namespace downloadtest {

const releasesigning::KeyPair& testKey() {
    // A function-local static is generated only on the first call, so every signature and every
    // testKeyText in one test program use the same key.
    static const releasesigning::KeyPair key = releasesigning::generateKeyPair();
    return key;
}

std::string testKeyText() { return shiftwell::download::base64Encode(testKey().publicKey); }

std::string programBytes(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // Bytes step by 7 from seed and wrap as char; with seed 'Q' (81) bytes 0 to 2 start as
        // 'Q', 'X', '_' before bytes 0 and 1 are overwritten.
        bytes[i] = static_cast<char>(seed + i * 7);
    }
    if (size >= 2) {
        bytes[0] = 'M';
        bytes[1] = 'Z';
    }
    // The edition marker, UTF-16LE without its last zero byte, where it fits.
    const std::string marker = "Professional_Edition";
    // The marker has 20 characters, so this needs size of at least 2 + 40 = 42; each character
    // takes an even slot from byte 2 on, followed by a zero.
    if (size >= 2 + 2 * marker.size()) {
        for (std::size_t i = 0; i < marker.size(); ++i) {
            bytes[2 + 2 * i] = marker[i];
            bytes[3 + 2 * i] = '\0';
        }
    }
    return bytes;
}

Bytes toBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string signatureOf(const std::string& file) {
    // Signs as this upgrade at version 3, with the edition editionOf reads from the file's own
    // bytes.
    return signatureOf(file, {"Quorvanta.Exe", "3", shiftwell::download::editionOf(toBytes(file))});
}

std::string signatureOf(const std::string& file, const releasesigning::Release& release) {
    return releasesigning::signatureFile(testKey().privateKey, toBytes(file), release);
}

releaseserver::Release signedRelease(const std::string& file) {
    releaseserver::Release release;
    release.file = file;
    release.signature = signatureOf(file);
    return release;
}

void placeSignedProgram(const world::Sandbox& box, const std::string& winPath, const std::string& file) {
    box.writeFile(winPath, file);
    box.writeFile(winPath + ".sig", signatureOf(file));
}

std::string destination() { return upgradeFolderPath() + "\\Quorvanta.Exe"; }

// Members initialize in declaration order, and box precedes fs in the class, so the sandbox exists
// when fileSystem() is called.
LoopbackDownload::LoopbackDownload(const std::string& sandboxName) : box(sandboxName), fs(box.fileSystem()) {}

platform::DownloadSettings LoopbackDownload::settingsFor(const releaseserver::ReleaseServer& server) const {
    platform::DownloadSettings settings;
    settings.baseAddress = server.baseAddress();
    settings.signingKey = testKeyText();
    settings.connectTimeoutSeconds = 5;
    settings.lowSpeedSeconds = 5;
    return settings;
}

bool LoopbackDownload::download(const platform::DownloadSettings& settings) {
    using namespace shiftwell::download;
    // The transfer limits and signing key come from the same settings as the address, so a test
    // that edits settingsFor's result changes all three.
    return DownloadFile(requestAddress(settings), destination(), *fs,
                        DownloadSetup{TransferLimits::from(settings), settings.signingKey}, outlet);
}

}  // namespace downloadtest
