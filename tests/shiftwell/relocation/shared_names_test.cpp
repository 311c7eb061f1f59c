// On one file system a relocated file is its source under a second name (a
// hard link) until the removal drops the old name: nothing is written twice,
// and nothing the run changes afterwards reaches the source. A deployed
// copy, whose source stays, is always a file of its own; across file systems
// every copy is written and checked.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>

#include "platform/attributes.h"
#include "relocation_test_support.h"
#include "world/standard_world.h"

namespace {

using Lines = std::vector<std::string>;

class SharedNames : public reltest::PhaseSandbox {
protected:
    SharedNames() { world::buildWorld(box, world::standardWorldSpec()); }

    std::string program() const { return programFiles() + "\\Quorvanta-01-Stocks"; }
    std::string data() const { return documents() + "\\Quorvanta-01-Stocks"; }

    // Which file a name stands for (its volume and its number there), and
    // how many names the file has.
    struct Entry {
        std::uint64_t volume = 0;
        std::uint64_t file = 0;
        std::uint64_t names = 0;
    };
    Entry entry(const std::string& winPath) const {
        const std::filesystem::path host = box.host(winPath);
#ifdef _WIN32
        const HANDLE h = ::CreateFileW(host.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known = h != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(h, &info);
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
        if (!known) return {};
        return {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                info.nNumberOfLinks};
#else
        struct stat st {};
        if (::stat(host.c_str(), &st) != 0) return {};
        return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                static_cast<std::uint64_t>(st.st_nlink)};
#endif
    }
    bool sameFile(const std::string& a, const std::string& b) const {
        const Entry x = entry(a), y = entry(b);
        return x.names != 0 && x.file == y.file && x.volume == y.volume;
    }
    Lines temporaries(const std::string& winFolder) const {
        Lines out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(box.host(winFolder))) {
            if (e.path().filename().string().rfind(".~", 0) == 0) out.push_back(e.path().filename().string());
        }
        return out;
    }
};

TEST_F(SharedNames, ARelocatedFileIsItsSourceUnderNewNamesUntilTheRemoval) {
    const std::string notes = "D:\\Trading\\Stocks\\Notes.txt";
    std::string oldPath = "D:\\Trading\\Stocks\\", dataPath;
    ASSERT_FALSE(relocation->CreateNewAndMove(true, oldPath, dataPath, program()));
    EXPECT_TRUE(sameFile(notes, program() + "\\Notes.txt"));
    EXPECT_TRUE(sameFile(notes, data() + "\\Notes.txt"));
    EXPECT_EQ(entry(notes).names, 3u);

    deployment->RemoveFolderTree("D:\\Trading\\Stocks", true);
    deployment->RemoveFolderTree(program(), false);
    EXPECT_EQ(entry(data() + "\\Notes.txt").names, 1u);
    EXPECT_EQ(box.readFile(data() + "\\Notes.txt"), "operator notes of D:\\Trading\\Stocks\r\n");
    EXPECT_EQ(entry(program() + "\\Quorvanta.Exe").names, 1u);
}

TEST_F(SharedNames, TheIndexRewriteLeavesTheSourceIndexAsItWas) {
    const std::string before = box.readFile("D:\\Trading\\Stocks\\DataTables\\Q_IDX1.BTR");
    std::string oldPath = "D:\\Trading\\Stocks\\", dataPath;
    ASSERT_FALSE(relocation->CreateNewAndMove(true, oldPath, dataPath, program()));
    EXPECT_NE(box.readFile(data() + "\\DataTables\\Q_IDX1.BTR"), before);
    EXPECT_EQ(box.readFile("D:\\Trading\\Stocks\\DataTables\\Q_IDX1.BTR"), before);
    EXPECT_EQ(box.readFile(program() + "\\DataTables\\Q_IDX1.BTR"), before);
}

TEST_F(SharedNames, TheRemovalOfAReadOnlyNameLeavesTheNewNameReadOnly) {
    fs->setAttr("D:\\Trading\\Stocks\\Notes.txt", platform::attr::kReadOnly);
    std::string oldPath = "D:\\Trading\\Stocks\\", dataPath;
    ASSERT_FALSE(relocation->CreateNewAndMove(true, oldPath, dataPath, program()));
    deployment->RemoveFolderTree("D:\\Trading\\Stocks", true);
    deployment->RemoveFolderTree(program(), false);
    EXPECT_FALSE(box.exists("D:\\Trading\\Stocks\\Notes.txt"));
    EXPECT_FALSE(box.exists(program() + "\\Notes.txt"));
    EXPECT_EQ(fs->getAttr(data() + "\\Notes.txt") & platform::attr::kReadOnly, platform::attr::kReadOnly);
}

TEST_F(SharedNames, ASecondRelocationOntoTheSameFileLeavesNoTemporaryName) {
    box.writeFile("D:\\S\\a.txt", "alpha");
    box.makeFolder("D:\\T");
    for (int run = 0; run < 2; ++run) {
        copier->relocate("D:\\S\\a.txt", "D:\\T\\a.txt");
        EXPECT_EQ(copier->commit(), 0u);
    }
    EXPECT_TRUE(sameFile("D:\\S\\a.txt", "D:\\T\\a.txt"));
    EXPECT_EQ(entry("D:\\S\\a.txt").names, 2u);
    EXPECT_EQ(temporaries("D:\\T"), Lines{});
    EXPECT_TRUE(ledger.verified("D:\\S\\a.txt"));
}

TEST_F(SharedNames, ACopyWhoseSourceStaysIsAFileOfItsOwn) {
    box.writeFile("D:\\S\\a.txt", "alpha");
    box.makeFolder("D:\\T");
    copier->copy("D:\\S\\a.txt", "D:\\T\\a.txt");
    EXPECT_EQ(copier->commit(), 0u);
    EXPECT_FALSE(sameFile("D:\\S\\a.txt", "D:\\T\\a.txt"));
    EXPECT_EQ(box.readFile("D:\\T\\a.txt"), "alpha");
}

TEST_F(SharedNames, AcrossFileSystemsTheRelocationWritesAndChecksACopy) {
#ifdef _WIN32
    GTEST_SKIP() << "the second file system is /dev/shm over Linux, reached through a link to a folder";
#else
    const std::filesystem::path other = "/dev/shm";
    struct stat shm {}, here {};
    if (::stat(other.c_str(), &shm) != 0 || ::stat(box.root().c_str(), &here) != 0 || shm.st_dev == here.st_dev) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    // The D: drive moves to the other file system.
    const std::filesystem::path driveD = box.driveFolder('D');
    const std::filesystem::path moved = other / ("qv-shared-names-" + std::to_string(::getpid()));
    std::filesystem::create_directories(moved);
    std::filesystem::copy(driveD, moved, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(driveD);
    std::filesystem::create_directory_symlink(moved, driveD);
    fs->clearCache();

    const std::string notes = "D:\\Trading\\Stocks\\Notes.txt";
    std::string oldPath = "D:\\Trading\\Stocks\\", dataPath;
    const bool failed = relocation->CreateNewAndMove(true, oldPath, dataPath, program());
    EXPECT_FALSE(failed);
    EXPECT_FALSE(sameFile(notes, program() + "\\Notes.txt"));
    EXPECT_EQ(box.readFile(program() + "\\Notes.txt"), box.readFile(notes));
    EXPECT_TRUE(sameFile(program() + "\\Notes.txt", data() + "\\Notes.txt"));  // both on C:
    EXPECT_TRUE(ledger.verified(notes));
    std::filesystem::remove_all(moved);
#endif
}

}  // namespace
