// Opening: which files are recognised, and the refusals with their messages.
#include <gtest/gtest.h>

#include <functional>

#include "jet/database.h"
#include "jet/header.h"
#include "test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Flips bits of a byte inside the masked part of the header: the same as
// changing the unmasked value by that XOR.
void xorByte(Bytes& file, size_t offset, uint8_t bits) { file[offset] ^= bits; }

std::string openError(Bytes bytes, jet::OpenMode mode = jet::OpenMode::ReadOnly) {
    auto database = jet::Database::openMemory(std::move(bytes), "x.mdb", mode);
    return database ? std::string("opened") : database.error().message();
}

struct HeaderCase {
    const char* name;
    const char* file;
    std::function<void(Bytes&)> change;
    std::string expected;
    jet::OpenMode mode = jet::OpenMode::ReadOnly;
};

TEST(DatabaseOpen, RefusesWhatItCannotRead) {
    const HeaderCase cases[] = {
        {"Jet 4 as it is", "empty2003.mdb", [](Bytes&) {}, "opened"},
        {"Jet 3 as it is", "testV1997.mdb", [](Bytes&) {}, "opened"},
        {"empty file", "empty2003.mdb", [](Bytes& b) { b.clear(); },
         "x.mdb: not a Jet database: the file is empty"},
        {"other signature", "empty2003.mdb", [](Bytes& b) { b[4] = 'X'; },
         "x.mdb: not a Jet database (no \"Standard Jet DB\" signature)"},
        {"ACE signature", "empty2003.mdb",
         [](Bytes& b) {
             const char ace[] = "Standard ACE DB";
             std::copy(ace, ace + 15, b.begin() + 4);
         },
         "x.mdb: an ACE database (Access 2007 or later, .accdb); only Jet 3 and Jet 4 files "
         "(.mdb) can be read"},
        {"ACE version byte", "empty2003.mdb", [](Bytes& b) { b[0x14] = 0x02; },
         "x.mdb: an ACE database (Access 2007 or later, version byte 0x02); only Jet 3 and "
         "Jet 4 files (.mdb) can be read"},
        {"unknown version byte", "empty2003.mdb", [](Bytes& b) { b[0x14] = 0x41; },
         "x.mdb: unknown Jet version byte 0x41"},
        {"header cut short", "empty2003.mdb", [](Bytes& b) { b.resize(100); },
         "x.mdb: header page cut short: 100 bytes"},
        {"Jet 4 password", "empty2003.mdb", [](Bytes& b) { xorByte(b, 0x42, 0x61); },
         "x.mdb: protected by a database password; password-protected files cannot be read"},
        {"Jet 4 password, last byte", "empty2003.mdb", [](Bytes& b) { xorByte(b, 0x42 + 39, 1); },
         "x.mdb: protected by a database password; password-protected files cannot be read"},
        {"Jet 3 password", "testV1997.mdb", [](Bytes& b) { xorByte(b, 0x42 + 19, 0x61); },
         "x.mdb: protected by a database password; password-protected files cannot be read"},
        {"encrypted", "empty2003.mdb", [](Bytes& b) { xorByte(b, 0x3E, 0x10); },
         "x.mdb: an encrypted database; encrypted files cannot be read"},
        {"Jet 3 encrypted", "testV1997.mdb", [](Bytes& b) { xorByte(b, 0x41, 0x80); },
         "x.mdb: an encrypted database; encrypted files cannot be read"},
        {"fewer than three pages", "empty2003.mdb", [](Bytes& b) { b.resize(2 * 4096 + 10); },
         "x.mdb: cut short: 8202 bytes hold fewer than 3 pages of 4096 bytes"},
        {"Jet 3 for writing", "testV1997.mdb", [](Bytes&) {},
         "x.mdb: a Jet 3 (Access 97) database can only be opened read-only",
         jet::OpenMode::ReadWrite},
    };
    for (const auto& c : cases) {
        Bytes bytes = jet_test::readBytes(jet_test::samplePath(c.file));
        c.change(bytes);
        EXPECT_EQ(openError(std::move(bytes), c.mode), c.expected) << c.name;
    }
}

TEST(DatabaseOpen, ReportsVersionAndCodePage) {
    auto jet3 = jet::Database::open(jet_test::samplePath("testV1997.mdb").string());
    ASSERT_TRUE(jet3) << jet3.error().message();
    EXPECT_EQ((*jet3)->version(), jet::JetVersion::Jet3);
    EXPECT_EQ((*jet3)->layout().pageSize, 2048u);
    EXPECT_EQ((*jet3)->header().codePage, 1252);

    auto jet4 = jet::Database::open(jet_test::samplePath("testV2000.mdb").string());
    ASSERT_TRUE(jet4) << jet4.error().message();
    EXPECT_EQ((*jet4)->version(), jet::JetVersion::Jet4);
    EXPECT_EQ((*jet4)->layout().pageSize, 4096u);
    EXPECT_EQ((*jet4)->header().codePage, 1252);
}

TEST(DatabaseOpen, NamesMissingFilesAndFolders) {
    auto folder = std::filesystem::temp_directory_path();
    auto asFolder = jet::Database::open(folder.string());
    ASSERT_FALSE(asFolder);
    EXPECT_EQ(asFolder.error().message(), folder.string() + ": cannot open: it is a folder");

    auto missing = (folder / "jet-no-such-file.mdb").string();
    auto notThere = jet::Database::open(missing);
    ASSERT_FALSE(notThere);
    EXPECT_EQ(notThere.error().message(), missing + ": cannot open: no such file");
}

TEST(HeaderMask, MaskingTwiceRestoresThePage) {
    Bytes page = jet_test::readBytes(jet_test::samplePath("empty2003.mdb"));
    page.resize(4096);
    Bytes original = page;
    jet::applyHeaderMask(page, jet::JetVersion::Jet4);
    EXPECT_NE(page, original);
    // Unmasked, the code page reads 1252 (0x04E4).
    EXPECT_EQ(page[0x3C] | (page[0x3D] << 8), 1252);
    jet::applyHeaderMask(page, jet::JetVersion::Jet4);
    EXPECT_EQ(page, original);
}

}  // namespace
