// The ADOX type texts of the catalog, checked by changing the Type and
// Flags of one MSysObjects row of a real file.
#include <gtest/gtest.h>

#include "read/data_page.h"
#include "jet/database.h"
#include "read/page_file.h"
#include "read/row_decoder.h"
#include "read/table_scan.h"
#include "test_files.h"
#include "read/database_internals.h"

namespace {

using Bytes = std::vector<uint8_t>;

// File offsets of the Type and Flags fields in the MSysObjects row of a table.
struct ObjectFields {
    size_t type = 0;
    size_t flags = 0;
};

// Opens the file, decodes every MSysObjects row in listRows order until the Name value equals
// name, and returns the file offsets of that row's Type and Flags fields; if no row matches it
// records a test failure and returns zero offsets.
ObjectFields locateObject(const Bytes& file, const std::string& name) {
    auto db = jet::Database::openMemory(file, "x.mdb");
    EXPECT_TRUE(db);
    auto& database = **db;
    auto def = database.tableDefinition("MSysObjects");
    EXPECT_TRUE(def) << def.error().message();
    const jet::Column* nameColumn = def->findColumn("Name");
    const jet::Column* typeColumn = def->findColumn("Type");
    const jet::Column* flagsColumn = def->findColumn("Flags");
    // The offsets below come from fixedOffset, which only places fixed-length columns, so both
    // columns must be fixed-length for the patching to hit the right bytes.
    EXPECT_TRUE(typeColumn->isFixedLength() && flagsColumn->isFixedLength());
    // Pointer difference into def->columns gives the Name column's position, which is also its
    // position in the values that decodeRow returns.
    size_t nameIndex = static_cast<size_t>(nameColumn - def->columns.data());
    for (const auto& location : jet::listRows(jet::DatabaseInternals::pages(database), database.layout(), *def)) {
        jet::DataPage page(jet::DatabaseInternals::pages(database).page(location.page), database.layout());
        auto row = page.row(location.slot);
        auto values = jet::decodeRow(jet::DatabaseInternals::pages(database), jet::DatabaseInternals::rowFormat(database), *def, row);
        if (values[nameIndex].asText() == name) {
            // Row start in the file: page number times page size, plus the low 13 bits of the slot
            // word, plus the rowCountSize bytes that come before the fixed-length fields. For
            // example, page 3 of 2048-byte pages with slot word 0x05A0 gives 6144 + 1440 +
            // rowCountSize.
            size_t start = size_t{location.page} * database.layout().pageSize +
                           (page.slotWord(location.slot) & 0x1FFF) +
                           database.layout().rowCountSize;
            return {start + typeColumn->fixedOffset, start + flagsColumn->fixedOffset};
        }
    }
    ADD_FAILURE() << "no catalog row " << name;
    return {};
}

// Each case patches a fresh copy of the intact file, writing Type as two little-endian bytes and
// Flags as four, then reopens it and checks both the catalog's adoxType for Table2 and whether
// userTableNames lists it.
TEST(Catalog, TypeTextsFollowTypeAndFlags) {
    const Bytes intact = jet_test::readBytes(jet_test::samplePath("testV1997.mdb"));
    const ObjectFields fields = locateObject(intact, "Table2");
    struct Case {
        const char* name;
        int16_t type;
        uint32_t flags;
        std::string adoxType;
    };
    const Case cases[] = {
        {"user table", 1, 0, "TABLE"},
        {"hidden user table", 1, 0x8, "TABLE"},
        {"engine's system table", 1, 0x80000000, "SYSTEM TABLE"},
        {"Access's system table", 1, 0x2, "ACCESS TABLE"},
        {"linked table", 6, 0, "LINK"},
        {"ODBC link", 4, 0, "PASS-THROUGH"},
        {"query without a definition", 5, 0, ""},
        {"form", -32768, 0, ""},
    };
    for (const auto& c : cases) {
        Bytes bytes = intact;
        bytes[fields.type] = static_cast<uint8_t>(c.type);
        // Casting to uint16_t before the shift keeps a negative type in two bytes: -32768 is
        // written as 00 80.
        bytes[fields.type + 1] = static_cast<uint8_t>(static_cast<uint16_t>(c.type) >> 8);
        for (size_t i = 0; i < 4; ++i) {
            bytes[fields.flags + i] = static_cast<uint8_t>(c.flags >> (8 * i));
        }
        auto db = jet::Database::openMemory(bytes, "x.mdb");
        ASSERT_TRUE(db);
        auto catalog = (*db)->catalog();
        ASSERT_TRUE(catalog) << catalog.error().message();
        auto entry = std::find_if(catalog->begin(), catalog->end(),
                                  [](const jet::CatalogEntry& e) { return e.name == "Table2"; });
        ASSERT_NE(entry, catalog->end());
        EXPECT_EQ(entry->adoxType, c.adoxType) << c.name;

        auto names = (*db)->userTableNames();
        ASSERT_TRUE(names);
        bool listed = std::find(names->begin(), names->end(), "Table2") != names->end();
        // Only rows whose ADOX type is "TABLE" are listed, so the hidden user table with flag 0x8
        // is still listed while the system and Access tables are not.
        EXPECT_EQ(listed, c.adoxType == "TABLE") << c.name;
    }
}

TEST(Catalog, OnlyLocalTablesHaveDefinitions) {
    Bytes bytes = jet_test::readBytes(jet_test::samplePath("testV1997.mdb"));
    const ObjectFields fields = locateObject(bytes, "Table2");
    // Only the low byte of Type is written, so the high byte keeps the intact file's value; the
    // second open reuses these bytes and overwrites the same byte with 5.
    bytes[fields.type] = 6;
    auto db = jet::Database::openMemory(bytes, "x.mdb");
    ASSERT_TRUE(db);
    auto linked = (*db)->openRecordset("Table2");
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().message(),
              "x.mdb: table 'Table2': it is a linked table; its data lives in another database");

    bytes[fields.type] = 5;
    db = jet::Database::openMemory(bytes, "x.mdb");
    ASSERT_TRUE(db);
    auto query = (*db)->openRecordset("Table2");
    ASSERT_FALSE(query);
    EXPECT_EQ(query.error().message(), "x.mdb: table 'Table2': it is a query; only tables can be read");
}

}  // namespace
