// Indexes: their definitions (real and logical), the keys computed from
// values, and the check of every index against its rows, on the sample
// files Access wrote and on copies with one field changed.
#include <gtest/gtest.h>

#include <sstream>

#include "jet/database.h"
#include "jet/index_check.h"
#include "read/index_key.h"
#include "test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::unique_ptr<jet::Database> openSample(const std::string& file) {
    auto db = jet::Database::open(jet_test::samplePath(file).string());
    EXPECT_TRUE(db) << file;
    return std::move(*db);
}

// "cols 1 2d first 91 flags 00" per real index, "'Name' 3 -> 1 PK" per logical one.
std::string describeIndexes(const jet::TableDefinition& table) {
    std::ostringstream out;
    for (const auto& real : table.realIndexes) {
        out << "real " << real.number << ": cols";
        for (const auto& column : real.columns) {
            out << ' ' << column.columnNumber << (column.ascending ? "" : "d");
        }
        out << " first " << real.firstPage << " flags " << int{real.flags} << "; ";
    }
    const char* kinds[] = {"", " PK", " FK"};
    for (const auto& logical : table.indexes) {
        out << "'" << logical.name << "' " << logical.number << " -> " << logical.realIndex
            << kinds[static_cast<int>(logical.kind)] << "; ";
    }
    return out.str();
}

TEST(IndexDefinitions, RealAndLogicalIndexesOfJet3AndJet4Tables) {
    struct Case {
        const char* file;
        const char* table;
        const char* expected;
    };
    const Case cases[] = {
        {"testV1997.mdb", "Table1",
         "real 0: cols 1 first 32 flags 0; real 1: cols 0 first 33 flags 9; "
         "'B' 0 -> 0; 'PrimaryKey' 1 -> 1 PK; "},
        {"testIndexCodesV1997.mdb", "Table12_asc_desc",
         "real 0: cols 1 2d first 91 flags 0; real 1: cols 0 first 92 flags 9; "
         "'DataIndex' 0 -> 0; 'PrimaryKey' 1 -> 1 PK; "},
        {"testV2000.mdb", "Table1",
         "real 0: cols 0 first 28 flags 137; real 1: cols 1 first 26 flags 128; "
         "'B' 1 -> 1; 'PrimaryKey' 0 -> 0 PK; "},
        {"delColTestV2003.mdb", "MSysAccessStorage",
         "real 0: cols 0 first 51 flags 137; real 1: cols 2 1 first 52 flags 129; "
         "real 2: cols 2 0 first 53 flags 129; "
         "'Id' 0 -> 0 PK; 'ParentIdId' 2 -> 2; 'ParentIdName' 1 -> 1; "},
        {"testUnicodeCompV2003.mdb", "Table",
         "real 0: cols 0 first 56 flags 137; real 1: cols 1 first 57 flags 128; "
         "'PrimaryKey' 0 -> 0 PK; 'Unicode' 1 -> 1; "},
        {"delTestV2000.mdb", "Table", ""},
    };
    for (const auto& c : cases) {
        auto db = openSample(c.file);
        auto table = db->tableDefinition(c.table);
        ASSERT_TRUE(table) << table.error().message();
        EXPECT_EQ(describeIndexes(*table), c.expected) << c.file << " " << c.table;
    }
}

TEST(IndexDefinitions, FlagsOfARealIndex) {
    auto db = openSample("testV2000.mdb");
    auto table = db->tableDefinition("Table1");
    ASSERT_TRUE(table);
    const auto& primary = table->realIndexes[0];
    EXPECT_TRUE(primary.isUnique());
    EXPECT_FALSE(primary.ignoresNulls());
    EXPECT_TRUE(primary.isRequired());
    EXPECT_FALSE(table->realIndexes[1].isUnique());
}

// ---- definitions with one field changed ----

void put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// Where the index structures of testUnicodeCompV2003.mdb's table 'Table'
// (a one-page Jet 4 definition: 2 columns, 2 real and 2 logical indexes) lie.
struct IndexLayout {
    Bytes bytes;
    size_t tdef = 0;        // file offset of the definition page
    uint32_t tdefPage = 0;
    size_t realIndexes = 0;    // file offset of the first real index definition
    size_t logicalIndexes = 0;  // file offset of the first logical index entry
    size_t indexNames = 0;      // file offset of the first index name
};

IndexLayout locateIndexes() {
    IndexLayout l;
    l.bytes = jet_test::readBytes(jet_test::samplePath("testUnicodeCompV2003.mdb"));
    auto db = jet::Database::openMemory(l.bytes, "testUnicodeCompV2003.mdb");
    const auto& format = (*db)->layout();
    l.tdefPage = (*db)->findTable("Table")->definitionPage();
    l.tdef = size_t{l.tdefPage} * format.pageSize;
    const uint16_t columns = get16(l.bytes, l.tdef + format.tdefColumnCountOffset);
    size_t at = l.tdef + format.tdefBlockEnd + 2 * format.realIndexEntrySize +
                size_t{columns} * format.columnEntrySize;
    for (uint16_t i = 0; i < columns; ++i) at += 2 + get16(l.bytes, at);
    l.realIndexes = at;
    l.logicalIndexes = at + 2 * format.realIndexDefinitionSize;
    l.indexNames = l.logicalIndexes + 2 * format.logicalIndexEntrySize;
    return l;
}

std::string definitionError(Bytes bytes) {
    auto db = jet::Database::openMemory(std::move(bytes), "u.mdb");
    auto table = (*db)->tableDefinition("Table");
    return table ? "" : table.error().message();
}

TEST(IndexDefinitions, DamagedDefinitions) {
    const IndexLayout l = locateIndexes();
    ASSERT_EQ(definitionError(l.bytes), "");
    const std::string t = "u.mdb: table 'Table': ";
    const std::string def = t + "table definition at page " + std::to_string(l.tdefPage) + ": ";
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        std::string expected;
    };
    const Case cases[] = {
        {"real index over a column the table lacks",
         [&](Bytes& b) { put16(b, l.realIndexes + 4, 9); },
         t + "real index 0 names column number 9, which the table does not have"},
        {"real index without columns",
         [&](Bytes& b) { put16(b, l.realIndexes + 52 + 4, 0xFFFF); },
         t + "real index 1 names no column"},
        {"logical index over a real index the table lacks",
         [&](Bytes& b) { put32(b, l.logicalIndexes + 8, 2); },
         t + "index 'PrimaryKey' uses real index 2 of 2"},
        // The column entries and names then come from further on the page
        // (zeros there: names of no characters), and the real indexes do not fit.
        {"real index count past the definition",
         [&](Bytes& b) { put32(b, l.tdef + 51, 0x100); },
         def + "offset 3189 + 13312 lies past its end (4096 bytes)"},
        {"logical index count past the definition",
         [&](Bytes& b) { put32(b, l.tdef + 47, 0x1000); },
         def + "offset " + std::to_string(l.logicalIndexes - l.tdef) +
             " + 114688 lies past its end (4096 bytes)"},
        {"index name length past the definition",
         [&](Bytes& b) { put16(b, l.indexNames, 0x2000); },
         def + "offset " + std::to_string(l.indexNames - l.tdef + 2) +
             " + 8192 lies past its end (4096 bytes)"},
    };
    for (const auto& c : cases) {
        Bytes bytes = l.bytes;
        c.change(bytes);
        EXPECT_EQ(definitionError(std::move(bytes)), c.expected) << c.name;
    }
}

// ---- keys ----

std::string hex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

struct KeyCase {
    const char* name;
    jet::ColumnType type;
    jet::Value value;
    bool ascending;
    jet::JetVersion version;
    std::string expected;  // hex, flag byte included
    bool exact = true;
};

jet::Value guidValue() {
    jet::Guid guid;
    const uint8_t bytes[16] = {0x7b, 0x9b, 0xc4, 0x0f, 0x56, 0xe6, 0x28, 0x42,
                               0xae, 0xdc, 0xdf, 0x8b, 0xdf, 0x4c, 0x4a, 0x64};
    std::copy(std::begin(bytes), std::end(bytes), guid.bytes.begin());
    return jet::Value::guid(guid);
}

TEST(IndexKeys, EveryTypeAnIndexMayHold) {
    using jet::ColumnType;
    using jet::JetVersion;
    using jet::Value;
    const KeyCase cases[] = {
        {"long", ColumnType::Long, Value::longInteger(15), true, JetVersion::Jet4, "7f 80 00 00 0f"},
        {"negative long", ColumnType::Long, Value::longInteger(-2147483647), true, JetVersion::Jet4,
         "7f 00 00 00 01"},
        {"long descending", ColumnType::Long, Value::longInteger(1), false, JetVersion::Jet3,
         "80 7f ff ff fe"},
        {"integer", ColumnType::Integer, Value::integer(-2), true, JetVersion::Jet3, "7f 7f fe"},
        {"byte", ColumnType::Byte, Value::byte(200), true, JetVersion::Jet3, "7f c8"},
        {"currency", ColumnType::Currency, Value::currency({-1}), true, JetVersion::Jet4,
         "7f 7f ff ff ff ff ff ff ff"},
        {"double", ColumnType::Double, Value::real(1.5), true, JetVersion::Jet4,
         "7f bf f8 00 00 00 00 00 00"},
        {"negative double", ColumnType::Double, Value::real(-1.5), true, JetVersion::Jet4,
         "7f 40 07 ff ff ff ff ff ff"},
        {"single", ColumnType::Single, Value::single(-2.0f), true, JetVersion::Jet3, "7f 3f ff ff ff"},
        {"date", ColumnType::DateTime, Value::dateTime({2.0}), true, JetVersion::Jet4,
         "7f c0 00 00 00 00 00 00 00"},
        {"yes", ColumnType::Boolean, Value::boolean(true), true, JetVersion::Jet3, "7f 00"},
        {"no", ColumnType::Boolean, Value::boolean(false), true, JetVersion::Jet3, "7f ff"},
        {"guid", ColumnType::Guid, guidValue(), true, JetVersion::Jet3,
         "7f 0f c4 9b 7b e6 56 42 28 09 ae dc df 8b df 4c 4a 64 08"},
        {"guid descending keeps its chunk marks", ColumnType::Guid, guidValue(), false,
         JetVersion::Jet3, "80 f0 3b 64 84 19 a9 bd d7 09 51 23 20 74 20 b3 b5 9b f7"},
        {"null", ColumnType::Long, Value::null(), true, JetVersion::Jet4, "00"},
        {"null descending", ColumnType::Text, Value::null(), false, JetVersion::Jet4, "ff"},
        {"Jet 3 text without accents", ColumnType::Text, Value::text("Table1"), true,
         JetVersion::Jet3, "7f 77 60 61 6d 66 57 00"},
        {"Jet 3 accents as nibbles, none for symbols", ColumnType::Text,
         Value::text("aäaaÓaaƒaaäaaÛa"), true, JetVersion::Jet3,
         "7f 60 60 60 60 72 60 60 32 60 60 60 60 60 78 60 02 62 24 22 22 62 25 00"},
        {"Jet 3 trailing blanks left out", ColumnType::Text, Value::text("ab  "), true,
         JetVersion::Jet3, "7f 60 61 00"},
        {"Jet 3 text descending", ColumnType::Text, Value::text("aäa"), false, JetVersion::Jet3,
         "80 9f 9f 9f fd 9f"},
        {"Jet 4 text, case left out", ColumnType::Text, Value::text("MSysACEs"), true,
         JetVersion::Jet4, "7f 60 6b 76 6b 4a 4d 51 6b 01 00"},
        {"Jet 4 diacritics", ColumnType::Text, Value::text("ääkkösiä"), true, JetVersion::Jet4,
         "7f 4a 4a 5c 5c 64 6b 59 4a 01 13 13 02 02 13 02 02 13 00"},
        {"Jet 4 special characters by position", ColumnType::Text,
         Value::text("3L9\x1d" "52\x02_AB(\xc2\xa5\x05!!V"), true, JetVersion::Jet4,
         "7f 3c 5e 48 40 3a 2b 03 4a 4c 14 34 a9 09 09 71 01 01 01 01 "
         "80 13 06 1a 80 1b 06 04 80 2f 06 07 00"},
        {"Jet 4 blanks kept between characters, trailing ones left out", ColumnType::Text,
         Value::text(" a  b \xc3\xa4  "), true, JetVersion::Jet4, "7f 07 4a 07 07 4c 07 4a 01 02 02 02 02 02 02 13 00"},
        {"Jet 4 Cyrillic", ColumnType::Text, Value::text("Мир"), true, JetVersion::Jet4,
         "7f 79 43 79 3b 79 48 01 00"},
        {"Jet 4 character without a known code", ColumnType::Text, Value::text("a漢"), true,
         JetVersion::Jet4, "7f 4a 01 00", false},
    };
    for (const auto& c : cases) {
        jet::TableDefinition table;
        jet::Column column;
        column.name = "c";
        column.type = c.type;
        column.sortOrder = 1033;
        table.columns.push_back(column);
        jet::RealIndex index;
        index.columns.push_back({0, c.ascending});
        bool exact = false;
        const std::vector<jet::Value> row{c.value};
        auto key = jet::encodeIndexKey(table, index, row, c.version, &exact);
        EXPECT_EQ(hex(key), c.expected) << c.name;
        EXPECT_EQ(exact, c.exact) << c.name;
    }
}

TEST(IndexKeys, ColumnsNoIndexMayHoldAreRefused) {
    jet::TableDefinition table;
    jet::Column column;
    column.name = "Picture";
    column.type = jet::ColumnType::Ole;
    table.columns.push_back(column);
    jet::RealIndex index;
    index.columns.push_back({0, true});
    try {
        const std::vector<jet::Value> row{jet::Value::binary({1, 2})};
        jet::encodeIndexKey(table, index, row, jet::JetVersion::Jet4);
        FAIL() << "no error";
    } catch (const jet::UsageError& e) {
        EXPECT_STREQ(e.what(), "column 'Picture' of type OLE cannot be indexed");
    }
}

// ---- the check ----

std::vector<std::string> findings(Bytes bytes, const std::string& name) {
    auto db = jet::Database::openMemory(std::move(bytes), name);
    EXPECT_TRUE(db);
    auto found = jet::checkIndexes(**db);
    EXPECT_TRUE(found) << found.error().message();
    return found ? *found : std::vector<std::string>{};
}

TEST(IndexCheck, EverySampleIsSound) {
    for (const auto& entry : std::filesystem::directory_iterator(jet_test::samplesDir())) {
        if (entry.path().extension() != ".mdb") continue;
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(findings(jet_test::readBytes(entry.path()), name), std::vector<std::string>{})
            << name;
    }
}

// testUnicodeCompV2003.mdb's primary key: one leaf (page 56) of 8 entries of
// 9 bytes from offset 480 (7f 80 00 00 0N, then row N-1 of page 55).
constexpr size_t kLeaf = 56 * 4096;
constexpr size_t kEntries = kLeaf + 480;
size_t entryAt(size_t i) { return kEntries + 9 * i; }

TEST(IndexCheck, DamagedIndexPages) {
    const Bytes intact = jet_test::readBytes(jet_test::samplePath("testUnicodeCompV2003.mdb"));
    const std::string at = "table 'Table', index 'PrimaryKey'";
    auto row = [](int slot) { return "row " + std::to_string(slot) + " of page 55"; };
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a key byte changed",
         [](Bytes& b) { b[entryAt(2) + 4] = 0x09; },
         {at + ", page 56: entry for " + row(2) +
              " differs: it holds 7f 80 00 00 09, the row gives 7f 80 00 00 03",
          at + ", page 56: entry for " + row(3) + " is out of order"}},
        {"an entry pointing at another row",
         [](Bytes& b) { b[entryAt(4) + 8] = 40; },
         {at + ", page 56: entry for row 40 of page 55 is extra: the table has no such row",
          at + ": " + row(4) + " has no entry"}},
        {"two entries for one row",
         [](Bytes& b) { b[entryAt(5) + 8] = 4; },
         {at + ", page 56: entry for " + row(4) + " is extra: its row has an entry already",
          at + ": " + row(5) + " has no entry"}},
        {"the leaf linked to itself",
         [](Bytes& b) { b[kLeaf + 16] = 56; },
         {at + ": index page 56 is reached twice"}},
        {"shared prefix longer than the first entry",
         [](Bytes& b) { b[kLeaf + 24] = 10; },
         [&] {
             std::vector<std::string> lines{
                 at + ": index page 56: shared prefix of 10 bytes is longer than its first entry (9 bytes)"};
             for (int slot = 0; slot < 8; ++slot) lines.push_back(at + ": " + row(slot) + " has no entry");
             return lines;
         }()},
        {"the root page of another type",
         [](Bytes& b) { b[kLeaf] = 0x01; },
         [&] {
             std::vector<std::string> lines{at + ": page 56 is not an index page (type 1)"};
             for (int slot = 0; slot < 8; ++slot) lines.push_back(at + ": " + row(slot) + " has no entry");
             return lines;
         }()},
    };
    for (const auto& c : cases) {
        Bytes bytes = intact;
        c.change(bytes);
        EXPECT_EQ(findings(std::move(bytes), "u.mdb"), c.expected) << c.name;
    }
}

TEST(IndexCheck, JettoolReportsOneLinePerFindingAndExitsOne) {
    const auto sound = jet_test::samplePath("testIndexCodesV1997.mdb").string();
    auto clean = jet_test::runJettool("check " + jet_test::shellQuoted(sound));
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "");
    EXPECT_EQ(clean.err, "");

    Bytes bytes = jet_test::readBytes(jet_test::samplePath("testUnicodeCompV2003.mdb"));
    // The first diacritic of 'ääkkösiä' in the leaf of the text index (page 57).
    const Bytes key = {0x4a, 0x4a, 0x5c, 0x5c, 0x64, 0x6b, 0x59, 0x4a, 0x01, 0x13};
    auto found = std::search(bytes.begin() + 57 * 4096, bytes.begin() + 58 * 4096, key.begin(), key.end());
    ASSERT_NE(found, bytes.begin() + 58 * 4096);
    found[9] = 0x12;
    const auto damaged = (std::filesystem::temp_directory_path() / "jettool-check-damaged.mdb").string();
    jet_test::writeBytes(damaged, bytes);
    auto run = jet_test::runJettool("check " + jet_test::shellQuoted(damaged));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, damaged +
                           ": table 'Table', index 'Unicode', page 57: entry for row 1 of page 55 "
                           "differs: it holds 7f 4a 4a 5c 5c 64 6b 59 4a 01 12 13 02 02 13 02 02 13 00, "
                           "the row gives 7f 4a 4a 5c 5c 64 6b 59 4a 01 13 13 02 02 13 02 02 13 00\n");
    EXPECT_EQ(run.err, "");
    std::filesystem::remove(damaged);
}

}  // namespace
