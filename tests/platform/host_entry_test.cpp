// Which file a host path names, its size, a folder's names and the space
// free: the cases both backends must answer alike, in a scratch folder of
// the system's temporary folder.
#include "platform/host_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

namespace platform {
namespace {

namespace stdfs = std::filesystem;

class HostEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = stdfs::temp_directory_path() /
                  ("qv-host-entry-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        stdfs::create_directories(scratch / "Folder" / "Sub");
        write(scratch / "Folder" / "Orders.mdb", "orders");
        write(scratch / "Folder" / "Copy.mdb", "orders");
        write(scratch / "Empty.txt", "");
        write(scratch / "Folder" / stdfs::path(u8"Ωmega.txt"), "omega");
        stdfs::create_hard_link(scratch / "Folder" / "Orders.mdb", scratch / "Second.mdb");
    }
    void TearDown() override {
        std::error_code ec;
        stdfs::remove_all(scratch, ec);
    }
    static void write(const stdfs::path& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    stdfs::path scratch;
};

TEST_F(HostEntryTest, NamesOfOneFileOrFolderShareTheirIdentity) {
    const stdfs::path folder = scratch / "Folder";
    const struct {
        const char* what;
        stdfs::path a, b;
        bool same;
    } cases[] = {
        {"a file and its second name", folder / "Orders.mdb", scratch / "Second.mdb", true},
        {"a file and a copy of it", folder / "Orders.mdb", folder / "Copy.mdb", false},
        {"a folder and the same folder through its child", folder, folder / "Sub" / "..", true},
        {"a folder and its child", folder, folder / "Sub", false},
        {"a file and itself", scratch / "Empty.txt", scratch / "Empty.txt", true},
    };
    for (const auto& c : cases) {
        const auto a = hostEntry(c.a);
        const auto b = hostEntry(c.b);
        ASSERT_TRUE(a && b) << c.what;
        EXPECT_EQ(a->identity == b->identity, c.same) << c.what;
        EXPECT_EQ(a->identity.volume, b->identity.volume) << c.what << ": one file system";
        const auto named = hostEntryOfName(c.a);
        ASSERT_TRUE(named) << c.what;
        EXPECT_EQ(named->identity, a->identity) << c.what << ": no link on the way";
    }
}

TEST_F(HostEntryTest, SizesAndFoldersAsTheSystemKeepsThem) {
    const struct {
        const char* what;
        stdfs::path path;
        bool folder;
        std::uint64_t size;
    } cases[] = {
        {"a file", scratch / "Folder" / "Orders.mdb", false, 6},
        {"an empty file", scratch / "Empty.txt", false, 0},
        {"a second name", scratch / "Second.mdb", false, 6},
        {"a name beyond ASCII", scratch / "Folder" / stdfs::path(u8"Ωmega.txt"), false, 5},
        {"a folder", scratch / "Folder", true, 0},
    };
    for (const auto& c : cases) {
        const auto e = hostEntry(c.path);
        ASSERT_TRUE(e) << c.what;
        EXPECT_EQ(e->folder, c.folder) << c.what;
        EXPECT_EQ(e->size, c.size) << c.what;
    }
}

TEST_F(HostEntryTest, WhatIsMissingHasNoAnswer) {
    EXPECT_FALSE(hostEntry(scratch / "None.mdb"));
    EXPECT_FALSE(hostEntryOfName(scratch / "None" / "x"));
    EXPECT_FALSE(hostFreeSpace(scratch / "None"));
    EXPECT_FALSE(hostAllocationUnit(scratch / "None"));
    EXPECT_FALSE(hostHardLinks(scratch / "None"));
    EXPECT_TRUE(hostFolderNames(scratch / "None").empty());
}

TEST_F(HostEntryTest, AFolderListsItsNamesWithoutDotEntries) {
    std::vector<std::string> names = hostFolderNames(scratch / "Folder");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Copy.mdb", "Orders.mdb", "Sub", "\xCE\xA9mega.txt"}));
    EXPECT_TRUE(hostFolderNames(scratch / "Folder" / "Sub").empty());
}

TEST_F(HostEntryTest, TheFreeSpaceOfAFolderIsTheFileSystems) {
    const auto free = hostFreeSpace(scratch / "Folder");
    ASSERT_TRUE(free);
    EXPECT_GT(*free, 0u);
    const auto ofScratch = hostFreeSpace(scratch);
    ASSERT_TRUE(ofScratch);
    // Both lie on one file system: the figures differ only by what others
    // wrote meanwhile.
    const std::uint64_t apart = *free > *ofScratch ? *free - *ofScratch : *ofScratch - *free;
    EXPECT_LT(apart, std::uint64_t{1} << 30);
}

// How the file system stores files: in units of a power of two, the same
// for every folder on it; and whether it makes hard links, as it declares.
// On Linux the scratch folder's, where a hard link was made above, does; a
// Windows volume says so in its flags, which Wine's volumes leave out
// though they make links (there a relocated file is counted as a copy).
TEST_F(HostEntryTest, TheAllocationUnitAndLinksAreTheFileSystems) {
    const auto unit = hostAllocationUnit(scratch / "Folder");
    ASSERT_TRUE(unit);
    EXPECT_GE(*unit, 512u);
    EXPECT_EQ(*unit & (*unit - 1), 0u) << *unit;
    EXPECT_EQ(hostAllocationUnit(scratch / "Folder" / "Sub"), unit);
    const auto links = hostHardLinks(scratch / "Folder");
    ASSERT_TRUE(links);
#ifndef _WIN32
    EXPECT_TRUE(*links);
#endif
}

}  // namespace
}  // namespace platform
