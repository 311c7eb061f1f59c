// Windows' own file cases met in an old installation, one table: each file
// either arrives in the new place as it was, or stays in the old folder and
// is reported; nothing is lost. Cases that a Windows folder cannot hold
// (names differing only in case, reserved names, names ending in a dot or a
// blank) come from old installations copied over from elsewhere and are
// laid out over Linux; the case of a file held open without delete sharing
// is Windows' own.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/attributes.h"
#include "platform/files.h"
#include "relocation_test_support.h"
#include "world/standard_world.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string kOld = "D:\\Trading\\Stocks";

class WindowsFileCases : public reltest::PhaseSandbox {
protected:
    WindowsFileCases() { world::buildWorld(box, world::standardWorldSpec()); }

    std::string data() const { return documents() + "\\Quorvanta-01-Stocks"; }
    std::string program() const { return programFiles() + "\\Quorvanta-01-Stocks"; }

    void relocateAndRemove() {
        std::string oldPath = kOld + "\\", dataPath;
        ASSERT_FALSE(relocation->CreateNewAndMove(true, oldPath, dataPath, program()));
        deployment->RemoveFolderTree(kOld, true);
        deployment->RemoveFolderTree(program(), false);
    }

    // A file laid out by its host name under the old installation, names
    // exactly as given (over Linux a folder may hold what Windows refuses).
    void writeHost(const std::string& relative, const std::string& content) {
        const fs::path host = box.host(kOld) / fs::path(relative);
        fs::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary) << content;
    }
    // The content of a file under a folder by its host name, or "(none)".
    std::string readHost(const std::string& folder, const std::string& relative) const {
        std::ifstream in(box.host(folder) / fs::path(relative), std::ios::binary);
        if (!in) return "(none)";
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool reported(const std::string& relative) const {
        for (const std::string& line : processingStarting("Kept")) {
            if (line.find(relative) != std::string::npos) return true;
        }
        return false;
    }
    // Arrived in the data folder as it was, or kept in the old folder and
    // reported: never both gone.
    void expectArrivedOrKept(const std::string& relative, const std::string& content) {
        const std::string arrived = readHost(data(), relative);
        const std::string kept = readHost(kOld, relative);
        EXPECT_TRUE(arrived == content || (kept == content && reported(relative)))
            << relative << ": arrived \"" << arrived << "\", kept \"" << kept << "\"\n"
            << testing::PrintToString(processingStarting("Kept"));
    }
};

TEST_F(WindowsFileCases, AFileWithAPathOverTwoHundredSixtyCharactersArrives) {
    // Laid out and read back through the layer, whose calls take such paths
    // on Windows too (the C run time's streams do not).
    std::string deep = "Rules";
    while ((kOld + "\\" + deep).size() < 280) {
        deep += "\\Folder-of-rules-" + std::to_string(deep.size());
        fs->mkDir(kOld + "\\" + deep);
    }
    const std::string relative = deep + "\\Deep.sig";
    const std::string content = "deep rule\r\n";
    platform::writeBinaryFile(*fs, kOld + "\\" + relative, reinterpret_cast<const std::uint8_t*>(content.data()),
                              content.size());
    relocateAndRemove();
    const auto arrived = platform::readBinaryFile(*fs, data() + "\\" + relative);
    EXPECT_EQ(std::string(arrived.begin(), arrived.end()), content);
    EXPECT_FALSE(fs->exists(kOld + "\\" + relative));
}

TEST_F(WindowsFileCases, AttributesTravelAndHiddenOrSystemFilesStay) {
    box.writeFile(kOld + "\\Locked.sig", "read-only rule\r\n");
    fs->setAttr(kOld + "\\Locked.sig", platform::attr::kReadOnly);
    box.writeFile(kOld + "\\Thumbs.db", "system file\r\n");
    box.setSystem(kOld + "\\Thumbs.db");
    relocateAndRemove();
    EXPECT_EQ(box.readFile(data() + "\\Locked.sig"), "read-only rule\r\n");
    EXPECT_EQ(fs->getAttr(data() + "\\Locked.sig") & platform::attr::kReadOnly, platform::attr::kReadOnly);
    // Hidden and system files are the system's or the operator's: they stay.
    EXPECT_EQ(box.readFile(kOld + "\\Thumbs.db"), "system file\r\n");
    EXPECT_EQ(box.readFile(kOld + "\\desktop.ini"), "[.ShellClassInfo]\r\n");
    EXPECT_FALSE(box.exists(data() + "\\Thumbs.db"));
}

#ifndef _WIN32
TEST_F(WindowsFileCases, NamesAWindowsFolderCannotHoldArriveOrAreKeptAndReported) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Rules\\Case.sig", "lower\r\n"},   {"Rules\\CASE.sig", "upper\r\n"},  // differ only in case
        {"CON", "reserved\r\n"},            {"NUL.txt", "reserved with extension\r\n"},
        {"Rules\\AUX", "reserved in a folder\r\n"}, {"COM1.dat", "a port's name\r\n"},
        {"Notes.", "ends in a dot\r\n"},    {"Notes ", "ends in a blank\r\n"},
        {"Notes", "what a Windows path makes of the two before\r\n"},
    };
    for (const auto& [relative, content] : files) {
        std::string host = relative;
        std::replace(host.begin(), host.end(), '\\', '/');
        writeHost(host, content);
    }
    relocateAndRemove();
    for (const auto& [relative, content] : files) {
        std::string host = relative;
        std::replace(host.begin(), host.end(), '\\', '/');
        expectArrivedOrKept(host, content);
    }
}
#endif

TEST_F(WindowsFileCases, AFileThatCannotBeReadStaysAndIsReported) {
    box.writeFile(kOld + "\\Rules\\Secret.sig", "cannot be read\r\n");
#ifdef _WIN32
    // Held open by another program that shares neither reading nor deleting.
    const HANDLE held = ::CreateFileW(box.host(kOld + "\\Rules\\Secret.sig").wstring().c_str(), GENERIC_READ, 0,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
#else
    copier->setFault([](std::string_view from) { return from == kOld + "\\Rules\\Secret.sig" ? EACCES : 0; });
#endif
    relocateAndRemove();
#ifdef _WIN32
    ::CloseHandle(held);
#endif
    EXPECT_EQ(box.readFile(kOld + "\\Rules\\Secret.sig"), "cannot be read\r\n");
    EXPECT_TRUE(reported("Secret.sig"));
    EXPECT_EQ(box.readFile(data() + "\\Notes.txt"), "operator notes of D:\\Trading\\Stocks\r\n");
}

#ifdef _WIN32
TEST_F(WindowsFileCases, AFileHeldOpenWithoutDeleteSharingIsKeptNotRemovedAndTheRunGoesOn) {
    std::string oldPath = kOld + "\\", dataPath;
    ASSERT_FALSE(relocation->CreateNewAndMove(true, oldPath, dataPath, program()));
    // Read sharing only: the copy could be made, the old name cannot go.
    const HANDLE held = ::CreateFileW(box.host(kOld + "\\Notes.txt").wstring().c_str(), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    deployment->RemoveFolderTree(kOld, true);
    deployment->RemoveFolderTree(program(), false);
    ::CloseHandle(held);
    EXPECT_EQ(box.readFile(kOld + "\\Notes.txt"), "operator notes of D:\\Trading\\Stocks\r\n");
    EXPECT_EQ(box.readFile(data() + "\\Notes.txt"), "operator notes of D:\\Trading\\Stocks\r\n");
    EXPECT_TRUE(reported("Notes.txt"));
    EXPECT_FALSE(box.exists(kOld + "\\Rules.001")) << "the removal went on past the file in use";
}
#endif

}  // namespace
