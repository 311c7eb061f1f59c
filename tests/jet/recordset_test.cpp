// Reading through the catalog and recordsets, as the order transfer does.
#include <gtest/gtest.h>

#include <set>

#include "jet/database.h"
#include "read/page_file.h"
#include "read/table_scan.h"
#include "test_files.h"
#include "read/database_internals.h"

namespace {

std::unique_ptr<jet::Database> openSample(const std::string& file) {
    auto database = jet::Database::open(jet_test::samplePath(file).string());
    EXPECT_TRUE(database) << database.error().message();
    return std::move(*database);
}

TEST(Catalog, AdoxTypesInStorageOrder) {
    auto db = openSample("fixedNumericTestV2003.mdb");
    auto catalog = db->catalog();
    ASSERT_TRUE(catalog) << catalog.error().message();
    std::vector<std::string> listed;
    for (const auto& entry : *catalog) {
        if (!entry.adoxType.empty()) {
            listed.push_back(entry.name + "=" + entry.adoxType);
        }
    }
    const std::vector<std::string> expected = {
        "MSysObjects=SYSTEM TABLE",
        "MSysACEs=SYSTEM TABLE",
        "MSysQueries=SYSTEM TABLE",
        "MSysRelationships=SYSTEM TABLE",
        "MSysAccessXML=ACCESS TABLE",
        "test=TABLE",
        "MSysNavPaneGroupCategories=ACCESS TABLE",
        "MSysNavPaneGroups=ACCESS TABLE",
        "MSysNavPaneGroupToObjects=ACCESS TABLE",
        "MSysNavPaneObjectIDs=ACCESS TABLE",
        "MSysAccessStorage=ACCESS TABLE",
    };
    EXPECT_EQ(listed, expected);
    // Containers and documents are in the catalog but have no ADOX table type.
    EXPECT_EQ((*catalog)[0].name, "Tables");
    EXPECT_EQ((*catalog)[0].type, jet::object_type::kContainer);
    EXPECT_EQ((*catalog)[0].adoxType, "");

    auto names = db->userTableNames();
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, std::vector<std::string>{"test"});
}

TEST(Recordset, WalksTheRecordsAndReadsFieldsByName) {
    auto db = openSample("testV1997.mdb");
    auto rs = db->openRecordset("table1");  // name without regard to case
    ASSERT_TRUE(rs) << rs.error().message();
    EXPECT_EQ(rs->definition().name, "Table1");
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->field("A")->asText(), "a");
    ASSERT_TRUE(rs->moveNext());
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->field("a")->asText(), "abcdefg");  // column without regard to case
    EXPECT_EQ(rs->field("C")->asByte(), 2);
    EXPECT_EQ(rs->field("D")->asInteger(), 222);
    EXPECT_EQ(rs->field("E")->asLong(), 333333333);
    EXPECT_DOUBLE_EQ(rs->field("F")->asDouble(), 444.555);
    EXPECT_EQ(jet::dateTimeText(rs->field("G")->asDateTime()), "1974-09-21 00:00:00");
    EXPECT_EQ(rs->field("H")->asCurrency().units, 35000);
    EXPECT_TRUE(rs->field("I")->asBoolean());
    ASSERT_TRUE(rs->moveNext());
    EXPECT_TRUE(rs->eof());

    const std::string prefix = jet_test::samplePath("testV1997.mdb").string() + ": table 'Table1': ";
    auto past = rs->moveNext();
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error().message(), prefix + "MoveNext: already past the last record");
    auto atEnd = rs->field("A");
    ASSERT_FALSE(atEnd);
    EXPECT_EQ(atEnd.error().message(), prefix + "field 'A': no current record");

    ASSERT_TRUE(rs->moveFirst());
    EXPECT_EQ(rs->field("B")->asText(), "b");
    auto unknown = rs->field("Nope");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message(), prefix + "field 'Nope': no such column");

    rs->close();
    EXPECT_TRUE(rs->eof());
    auto closed = rs->moveFirst();
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().message(), "table 'Table1': MoveFirst: the recordset is closed");
}

TEST(Recordset, EmptyTableStartsAtEof) {
    auto db = openSample("testV2000.mdb");
    auto rs = db->openRecordset("Table2");
    ASSERT_TRUE(rs) << rs.error().message();
    EXPECT_TRUE(rs->eof());
    EXPECT_TRUE(rs->moveFirst());
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->recordCount().value(), 0u);
}

TEST(Recordset, NullsDeletedRowsAndMovedRows) {
    auto db = openSample("overflowTestV2000.mdb");
    auto rs = db->openRecordset("Table1");
    ASSERT_TRUE(rs) << rs.error().message();
    std::vector<std::string> order;
    while (!rs->eof()) {
        auto data1 = *rs->field("data1");
        order.push_back(data1.isNull() ? "(null)" : data1.asText());
        if (order.size() == 1) {
            EXPECT_TRUE(rs->field("data3")->isNull());
        }
        ASSERT_TRUE(rs->moveNext());
    }
    // The two rows Access moved to another page come where their data lives.
    EXPECT_EQ(order, (std::vector<std::string>{"row1col1", "row2col1", "row4col1", "(null)",
                                               "row7col1", "(null)", "(null)"}));

    auto withDeleted = openSample("delTestV2000.mdb");  // lives as long as its recordset
    auto deleted = withDeleted->openRecordset("Table");
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->recordCount().value(), 2u);
}

TEST(Recordset, ValuesThatTheReferenceDumpsLeaveOut) {
    auto db = openSample("testIndexCodesV1997.mdb");
    struct Case {
        const char* table;
        const char* row;
        std::string text;
    };
    // Bytes without a character in code page 1252 come out as Windows maps
    // them; negative dates as Access shows them; GUIDs in registry form.
    const Case cases[] = {
        {"Table1", "row129", "AA\u0081AA"},
        {"Table6", "row19", "1899-12-29 02:24:00"},
        {"Table13", "row0", "{8E39276A-BCA8-4AC4-891E-49911D8438DD}"},
    };
    for (const auto& c : cases) {
        auto rs = db->openRecordset(c.table);
        ASSERT_TRUE(rs) << rs.error().message();
        bool found = false;
        for (; !rs->eof(); (void)rs->moveNext()) {
            if (rs->field("name")->asText() != c.row) {
                continue;
            }
            found = true;
            auto value = *rs->field("data");
            std::string text = value.kind() == jet::Value::Kind::Text ? value.asText()
                               : value.kind() == jet::Value::Kind::Guid
                                   ? jet::guidText(value.asGuid())
                                   : jet::dateTimeText(value.asDateTime());
            EXPECT_EQ(text, c.text) << c.table;
        }
        EXPECT_TRUE(found) << c.table << " " << c.row;
    }
}

// A data page that cannot be read ends the pass where it lies: the rows
// before it are met, MoveNext names the page, and the recordset is at EOF
// (so a loop until EOF ends). A new pass stops at the same place.
TEST(Recordset, DamagedPageEndsThePass) {
    std::vector<uint8_t> bytes =
        jet_test::readBytes(jet_test::samplePath("compIndexTestV2000.mdb"));
    auto sample = jet::Database::openMemory(bytes, "damaged.mdb");
    ASSERT_TRUE(sample) << sample.error().message();
    const std::string table = "Table1";
    auto def = (*sample)->tableDefinition(table);
    ASSERT_TRUE(def) << def.error().message();
    auto rows = jet::listRows(jet::DatabaseInternals::pages(**sample), (*sample)->layout(), *def);
    std::set<uint32_t> pages;
    for (const auto& row : rows) pages.insert(row.page);
    ASSERT_GE(pages.size(), 2u);
    const uint32_t lastPage = *pages.rbegin();
    size_t rowsBefore = 0;
    for (const auto& row : rows) rowsBefore += row.page < lastPage ? 1 : 0;
    const size_t countAt = size_t{lastPage} * jet::DatabaseInternals::pages(**sample).pageSize() +
                           (*sample)->layout().dataRowCountOffset;
    bytes[countAt] = 3000 & 0xFF;
    bytes[countAt + 1] = 3000 >> 8;

    auto db = jet::Database::openMemory(bytes, "damaged.mdb");
    ASSERT_TRUE(db) << db.error().message();
    auto rs = (*db)->openRecordset(table);
    ASSERT_TRUE(rs) << rs.error().message();
    const std::string expected = "damaged.mdb: table '" + table + "': page " +
                                 std::to_string(lastPage) + ": 3000 row slots do not fit on the page";
    for (int pass = 0; pass < 2; ++pass) {
        size_t met = 0;
        jet::Status moved;
        while (!rs->eof()) {
            ASSERT_TRUE(rs->currentValues()) << pass;
            ++met;
            moved = rs->moveNext();
            if (!moved) break;
        }
        EXPECT_EQ(met, rowsBefore) << pass;
        ASSERT_FALSE(moved) << pass;
        EXPECT_EQ(moved.error().message(), expected) << pass;
        EXPECT_TRUE(rs->eof()) << pass;
        EXPECT_EQ(rs->moveFirst().ok(), true);
    }
    EXPECT_EQ(rs->recordCount().error().message(), expected);
}

TEST(Database, TableLookupErrors) {
    auto db = openSample("empty2003.mdb");
    const std::string file = jet_test::samplePath("empty2003.mdb").string();
    auto missing = db->openRecordset("Orders");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), file + ": no table named 'Orders'");
    // System tables open like any other.
    auto storage = db->openRecordset("msysaccessstorage");
    ASSERT_TRUE(storage) << storage.error().message();
    EXPECT_EQ(storage->definition().name, "MSysAccessStorage");
    EXPECT_FALSE(storage->eof());
}

// Names of tables and columns: ASCII letters by their lower case, every
// other letter by Unicode case folding, also where an ASCII prefix is
// followed by letters that fold to ASCII or to more than one letter.
TEST(TableDefinition, NamesCompareWithoutRegardToCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"Price", "price", true},
        {"Price", "PRICE", true},
        {"Price", "Prices", false},
        {"Prices", "Price", false},
        {"Price", "Prize", false},
        {"", "", true},
        {"", "a", false},
        {"A_1", "a_1", true},
        {"A_1", "a_2", false},
        {"Äpfel", "äPFEL", true},
        {"straße", "STRASSE", true},   // ß folds to ss
        {"STRASSE", "straße", true},
        {"strasse", "STRAẞE", true},
        {"Kelvin k", "KELVIN \u212A", true},  // the Kelvin sign folds to k
        {"Kelvin x", "KELVIN \u212A", false},
        {"Σίσυφος", "ΣΊΣΥΦΟΣ", true},
        {"ab\xff", "ab\xff", true},  // not UTF-8
        {"ab\xff", "ab\xfe", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jet::equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
}

}  // namespace
