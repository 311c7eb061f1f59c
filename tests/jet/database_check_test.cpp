// jettool check over the whole file: one field of a sample changed per
// case (testUnicodeCompV2003.mdb, table 'Table': its definition on page
// 53, its rows on page 55, its primary key's leaf on page 56), each giving
// its exact findings, naming the table, the page and the cause.
#include <gtest/gtest.h>

#include <functional>

#include "jet/database.h"
#include "jet/database_check.h"
#include "read/data_page.h"
#include "read/database_internals.h"
#include "read/page_file.h"
#include "test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kPage = 4096;
// File offsets of the table's definition page (53), data page (55) and primary-key leaf (56), each
// a page number times 4096; for example, 53 * 4096 = 217088.
constexpr size_t kDefinition = 53 * kPage;
constexpr size_t kData = 55 * kPage;
constexpr size_t kLeaf = 56 * kPage;
// Column entries start 87 bytes into the definition page. The cases below treat them as 25 bytes
// apart, with the type at byte 0, the table number's low byte at byte 1 and the length at byte 23.
constexpr size_t kColumns = kDefinition + 63 + 2 * 12;  // after the two real index entries

// Writes v little-endian: 300 (0x012C) becomes 0x2C then 0x01.
void put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Opens the image from memory and runs the whole-file check. If the check itself fails, a test
// failure is recorded and an empty list is returned, so a case that expects findings fails a
// second time.
std::vector<std::string> check(Bytes bytes) {
    auto db = jet::Database::openMemory(std::move(bytes), "u.mdb");
    EXPECT_TRUE(db) << db.error().message();
    auto found = jet::checkDatabase(**db);
    EXPECT_TRUE(found) << found.error().message();
    return found ? *found : std::vector<std::string>{};
}

// Every .mdb among the samples must give no findings, so each finding in the cases below comes
// from the one changed field alone.
TEST(DatabaseCheck, EverySampleIsSound) {
    for (const auto& entry : std::filesystem::directory_iterator(jet_test::samplesDir())) {
        if (entry.path().extension() != ".mdb") continue;
        EXPECT_EQ(check(jet_test::readBytes(entry.path())), std::vector<std::string>{}) << entry.path();
    }
}

// Each case changes one field of a copy of the intact sample and expects exactly these findings,
// in this order.
TEST(DatabaseCheck, EachDamagedFieldIsFound) {
    const Bytes intact = jet_test::readBytes(jet_test::samplePath("testUnicodeCompV2003.mdb"));
    const std::string t = "table 'Table': ";
    const std::string def = t + "table definition at page 53: ";
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"the file cut short inside its last page",
         [](Bytes& b) { b.erase(b.end() - 100, b.end()); },
         {"cut short: " + std::to_string(intact.size() - 100) +
          " bytes are not a whole number of pages of 4096 bytes (the last one holds 3996)",
          "the map of free pages (page 1) lists page 71 in use, past the end of the file (71 pages): the file lost its end",
          "table 'MSysAccessStorage': table definition at page 25: its usage map: usage map marks page 71 past "
          "the end of the file (71 pages)"}},
        {"the row count one too high",
         [](Bytes& b) { b[kDefinition + 16] = 9; },
         {t + "the definition counts 9 rows, its data pages hold 8"}},
        {"the definition's length",
         [](Bytes& b) { b[kDefinition + 8] ^= 0x10; },
         {def + "its length " + std::to_string((intact[kDefinition + 8] ^ 0x10) | (intact[kDefinition + 9] << 8)) +
          " and free space " + std::to_string(intact[kDefinition + 2] | (intact[kDefinition + 3] << 8)) +
          " do not add up to the page (4096 bytes with an 8-byte header)"}},
        {"more variable-length columns than a row holds",
         [](Bytes& b) { put16(b, kDefinition + 43, 300); },
         {def + "300 variable-length columns, more than the 2 a row may hold"}},
        {"a column of no type",
         [](Bytes& b) { b[kColumns] = 0; },
         {def + "column 'ID' has the unknown type 0"}},
        {"a column entry of another table number",
         [](Bytes& b) { b[kColumns + 25 + 1] ^= 1; },
         {def + "column entry 1 holds table number 1624, the header 1625"}},
        {"a Long of length 3",
         [](Bytes& b) { b[kColumns + 23] = 3; },
         {def + "column 'ID' of type Long has length 3 instead of 4"}},
        {"the data page claimed by another table",
         [](Bytes& b) { b[kData + 4] = 44; },
         {"data page 55 names page 44 as its table's definition, which is no table's",
          t + "usage map claims page 55, which is a data page of the table on page 44"}},
        {"a row slot with the unknown flag",
         [](Bytes& b) { b[kData + 14 + 1] |= 0x20; },
         {t + "row 0 of page 55: its slot word 12257 has the unknown flag 0x2000"}},
        {"a data page's free space",
         [](Bytes& b) { b[kData + 2] ^= 0x01; },
         [&] {
             // Free space is bytes 2 and 3 of the data page header, little-endian. Flipping the
             // low bit makes the header give free ^ 1 while the rows still leave free.
             const int free = intact[kData + 2] | (intact[kData + 3] << 8);
             return std::vector<std::string>{t + "page 55: its header gives " + std::to_string(free ^ 0x01) +
                                             " free bytes, its rows leave " + std::to_string(free)};
         }()},
        // Once escaped the check as an exception (found by flipping bytes).
        {"a data page's row count past the page",
         [](Bytes& b) { b[kData + 13] ^= 0xFF; },
         {t + "page 55: " + std::to_string(8 | (0xFF << 8)) + " row slots do not fit on the page"}},
        {"a data page's mark",
         [](Bytes& b) { b[kData + 1] = 0; },
         {t + "page 55: its second byte is 0, not 1"}},
        {"an index page's mark",
         [](Bytes& b) { b[kLeaf + 1] = 7; },
         {"page 56: its second byte is 7, not 1"}},
        {"a row's column count past the table's",
         [](Bytes& b) { put16(b, kData + 0xfe1, 300); },
         {t + "row 0 of page 55: it holds 300 columns, the table at most 2"}},
    };
    // Each case starts from a fresh copy, so changes never pile up from one case to the next.
    for (const auto& c : cases) {
        Bytes bytes = intact;
        c.change(bytes);
        EXPECT_EQ(check(std::move(bytes)), c.expected) << c.name;
    }
}

// Sets the bit for data page 55 in the primary key's usage map and expects only the finding that
// the page is no index page.
TEST(DatabaseCheck, AnIndexUsageMapClaimingADataPageIsFound) {
    Bytes bytes = jet_test::readBytes(jet_test::samplePath("testUnicodeCompV2003.mdb"));
    // The map's row pointer names a page and a slot. The row starts at that page's offset plus the
    // start of the slot's bounds.
    size_t row = 0;  // file offset of the primary key's usage map row
    {
        auto db = jet::Database::openMemory(bytes, "u.mdb");
        ASSERT_TRUE(db.ok());
        const uint32_t map = (*db)->tableDefinition("Table")->realIndexes.at(0).usageMap;
        jet::DataPage holder(jet::DatabaseInternals::pages(**db).page(jet::pointerPage(map)), (*db)->layout());
        row = size_t{jet::pointerPage(map)} * kPage + holder.rowBounds(jet::pointerSlot(map)).start;
    }
    // A leading 0 marks an inline map: a start page follows in bytes 1 to 3, then the bitmap from
    // byte 5.
    ASSERT_EQ(bytes[row], 0) << "an inline map";
    const uint32_t first = bytes[row + 1] | (bytes[row + 2] << 8) | (bytes[row + 3] << 16);
    // Page 55 must come at or after the map's first page, or the bit index below would wrap
    // around.
    ASSERT_LE(first, 55u);
    // Bit 55 - first of the bitmap. For example, with first = 48 that is bitmap byte 0, bit 7.
    bytes[row + 5 + (55 - first) / 8] |= static_cast<uint8_t>(1 << ((55 - first) % 8));
    EXPECT_EQ(check(std::move(bytes)),
              std::vector<std::string>{
                  "table 'Table': the usage map of real index 0 claims page 55, which is not an index page (type 1)"});
}

TEST(DatabaseCheck, JettoolChecksTheWholeFile) {
    Bytes bytes = jet_test::readBytes(jet_test::samplePath("testUnicodeCompV2003.mdb"));
    // The stored row count drops to 7 while page 55 still holds 8 rows, which gives a single
    // finding.
    bytes[kDefinition + 16] = 7;
    const auto damaged = (std::filesystem::temp_directory_path() / "jettool-check-count.mdb").string();
    jet_test::writeBytes(damaged, bytes);
    // Runs the command-line tool against a damaged copy on disk. It must exit with status 1 and
    // print each finding after the file's path and a colon.
    auto run = jet_test::runJettool("check " + jet_test::shellQuoted(damaged));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, damaged + ": table 'Table': the definition counts 7 rows, its data pages hold 8\n");
    // This line runs even when the checks above fail, because EXPECT does not end the test.
    std::filesystem::remove(damaged);
}

}  // namespace
