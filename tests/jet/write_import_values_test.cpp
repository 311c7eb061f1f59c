// Values at the edges of what the importer takes, written with jettool
// create / import and read back by the three readers: every value taken is
// stored exactly, every other one refused with its cause and nothing added.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "create/table_definition.h"
#include "jet/csv_export.h"
#include "write/value_convert.h"
#include "write/value_text.h"
#include "jet/format.h"
#include "jet/value.h"
#include "jet/database.h"
#include "jet/row_append.h"
#include "write/row_packer.h"
#include "write_test_support.h"

namespace {

using namespace jet_write_test;

// A database with one table T of the given columns (JSON column list).
std::string createTable(const ScratchDir& dir, const std::string& columns) {
    writeText(dir.file("schema.json"), R"({"tables": [{"name": "T", "columns": [)" + columns + "]}]}");
    const std::string db = dir.file("values.mdb");
    Output created = jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json")));
    EXPECT_EQ(created.status, 0) << created.err;
    return db;
}

Output import(const ScratchDir& dir, const std::string& db, const std::string& csv) {
    writeText(dir.file("rows.csv"), csv);
    return jettool("import " + shellQuoted(db) + " T " + shellQuoted(dir.file("rows.csv")));
}

TEST(JetImportValues, CurrencyLimitsStoredExactlyAndPastThemRefused) {
    ScratchDir dir("import-currency");
    const std::string db = createTable(dir, R"({"name": "m", "type": "money"})");
    const std::string rows = "m\n922337203685477.5807\n-922337203685477.5808\n0.0001\n-0.0001\n";
    Output imported = import(dir, db, rows);
    ASSERT_EQ(imported.status, 0) << imported.err;
    expectAllReaders(db, "T", rows);

    for (const char* text : {"922337203685477.5808", "-922337203685477.5809", "999999999999999.9999",
                             "-999999999999999.9999", "1000000000000000"}) {
        SCOPED_TRACE(text);
        Output refused = import(dir, db, std::string("m\n") + text + "\n");
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, "jettool: " + db + ": table 'T': " + dir.file("rows.csv") +
                                   ": line 2: column m: cannot store a Text value in a Currency column: out of range\n");
    }
    expectAllReaders(db, "T", rows);  // nothing added by the refused imports
}

// What export prints imports back to the same value: the largest and the
// smallest single and double, and values that need a ninth (seventeenth)
// digit to be told from their neighbours.
TEST(JetImportValues, EveryFiniteRealRoundTripsThroughExport) {
    ScratchDir dir("import-reals");
    const std::string db = createTable(dir, R"({"name": "s", "type": "single"}, {"name": "d", "type": "double"})");
    auto single = [](uint32_t bits) {
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    };
    const std::pair<float, double> values[] = {
        {std::numeric_limits<float>::max(), std::numeric_limits<double>::max()},
        {-std::numeric_limits<float>::max(), -std::numeric_limits<double>::max()},
        {std::numeric_limits<float>::denorm_min(), std::numeric_limits<double>::denorm_min()},
        {std::numeric_limits<float>::min(), std::numeric_limits<double>::min()},
        {single(0x03aa3d6e), 0.1 + 0.2},
    };
    std::string csv = "s,d\n";
    for (const auto& [s, d] : values) {
        jet::appendCsvCell(csv, jet::Value::single(s));
        csv += ",";
        jet::appendCsvCell(csv, jet::Value::real(d));
        csv += "\n";
    }
    Output imported = import(dir, db, csv);
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(firstDifference(csv, jetExport(db, "T").out), "");
    EXPECT_NE(csv.find("3.4028235e+38,1.7976931348623157e+308\n"), std::string::npos) << csv;

    Output refused = import(dir, db, "s,d\n3.4028236e+38,1\n");
    EXPECT_EQ(refused.err, "jettool: " + db + ": table 'T': " + dir.file("rows.csv") +
                               ": line 2: column s: cannot store a Text value in a Single column: out of range\n");
}

// A text whose first character is U+FEFF starts, as UTF-16, with FF FE: the
// marker of compressed text. It is written so that it reads back as written.
TEST(JetImportValues, TextBeginningWithByteOrderMarkReadsBackAsWritten) {
    ScratchDir dir("import-bom");
    const std::string db = createTable(dir, R"({"name": "t", "type": "text", "size": 20}, {"name": "m", "type": "memo"})");
    const std::string rows = "t,m\n\"\xEF\xBB\xBF" "abc\",\"\xEF\xBB\xBF\xE4\xB8\xAD\"\n"
                             "\"\xEF\xBB\xBF\",\"\xEF\xBB\xBF" "a\xE4\xB8\xAD" "b\"\n";
    Output imported = import(dir, db, rows);
    ASSERT_EQ(imported.status, 0) << imported.err;
    expectAllReaders(db, "T", rows);

    // U+4E00 ends in 00, which in that form would read as a switch of modes.
    Output refused = import(dir, db, "t,m\n\"\xEF\xBB\xBF\xE4\xB8\x80\",\n");
    EXPECT_EQ(refused.err, "jettool: " + db + ": table 'T': " + dir.file("rows.csv") +
                               ": line 2: column t: a text that begins with U+FEFF cannot hold U+0000 or a "
                               "character ending in 00 (U+0100, U+4E00...): it would not read back as written\n");
}

// The same in a table Access made whose text and memo columns have the
// compression flag clear. A memo is written compressed with a switch
// (Access compresses memos whatever the flag, so FF FE marks compressed
// text in every memo). In a text column our reader takes FF FE as U+FEFF,
// mdbtools and mdb-reader as the mark: such a text is refused.
TEST(JetImportValues, TextBeginningWithByteOrderMarkWithoutTheCompressionFlag) {
    ScratchDir dir("import-bom-access");
    const std::string db = copySample(dir, "test2V2003.mdb");
    const std::string memo = "\xEF\xBB\xBF" "cd\xE4\xB8\xAD";
    {
        auto opened = jet::Database::open(db, jet::OpenMode::ReadWrite);
        ASSERT_TRUE(opened) << opened.error().message();
        auto def = (*opened)->tableDefinition("MSP_PROJECTS");
        ASSERT_TRUE(def);
        ASSERT_FALSE(def->findColumn("PROJ_OPT_CURRENCY_SYMBOL")->compressedUnicode);
        ASSERT_FALSE(def->findColumn("PROJ_PROP_AUTHOR")->compressedUnicode);
        const std::string columns[] = {"PROJ_OPT_CURRENCY_SYMBOL", "PROJ_PROP_AUTHOR"};
        auto append = jet::RowAppend::open(**opened, "MSP_PROJECTS", columns);
        ASSERT_TRUE(append) << append.error().message();
        jet::Status added = append->add(std::vector<jet::Value>{jet::Value::text("x"), jet::Value::text(memo)});
        ASSERT_TRUE(added) << added.error().message();
        ASSERT_TRUE(append->commit());

        append = jet::RowAppend::open(**opened, "MSP_PROJECTS", columns);
        ASSERT_TRUE(append) << append.error().message();
        added = append->add(std::vector<jet::Value>{jet::Value::text("\xEF\xBB\xBF" "ab"), jet::Value()});
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error().kind(), jet::ErrorKind::Usage);
        EXPECT_EQ(added.error().message(),
                  db + ": table 'MSP_PROJECTS': record 1: column PROJ_OPT_CURRENCY_SYMBOL: a text that begins with "
                       "U+FEFF is not stored in a column without Unicode compression: readers differ on whether its "
                       "first bytes (FF FE) mark compressed text");
        ASSERT_TRUE((*opened)->close());
    }
    for (const Output& read : {jetExport(db, "MSP_PROJECTS"), mdbExport(db, "MSP_PROJECTS"), mdbReader(db, "MSP_PROJECTS")}) {
        EXPECT_NE(read.out.find(",\"" + memo + "\","), std::string::npos) << read.out;
    }
}

TEST(JetImportValues, CrLfInsideAQuotedCellIsKept) {
    ScratchDir dir("import-crlf");
    const std::string db = createTable(dir, R"({"name": "t", "type": "text", "size": 20}, {"name": "m", "type": "memo"})");
    Output imported = import(dir, db, "t,m\r\n\"a\r\nb\",\"c\nd\r\n\"\r\n");
    ASSERT_EQ(imported.status, 0) << imported.err;
    expectAllReaders(db, "T", "t,m\n\"a\\r\\nb\",\"c\\nd\\r\\n\"\n");
}

// Access compresses a memo only while the compressed form takes 4,096
// bytes or less; longer ones are stored as UTF-16.
TEST(JetImportValues, MemosCompressedUpTo4096Bytes) {
    jet::TableSchema schema{"T", {{"m", jet::ColumnType::Memo, 0}}};
    jet::TableDefinition def = jet::wr::layoutTable(schema, jet::table_type::kUser);
    struct Store : jet::wr::LongValueStore {
        std::vector<uint8_t> data;
        uint32_t storeSingle(const jet::Column&, std::span<const uint8_t> d) override { return keep(d); }
        uint32_t storeChain(const jet::Column&, std::span<const uint8_t> d) override { return keep(d); }
        uint32_t keep(std::span<const uint8_t> d) {
            data.assign(d.begin(), d.end());
            return 0x100;
        }
    };
    const struct {
        size_t characters;
        size_t storedBytes;
        bool compressed;
    } cases[] = {{4094, 4096, true}, {4095, 8190, false}, {20000, 40000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.characters);
        Store store;
        std::vector<jet::Value> values{jet::Value::text(std::string(c.characters, 'x'))};
        jet::wr::packRow(def, values, store, jet::layoutFor(jet::JetVersion::Jet4));
        ASSERT_EQ(store.data.size(), c.storedBytes);
        EXPECT_EQ(store.data[0] == 0xFF && store.data[1] == 0xFE, c.compressed);
    }
}

// Currency texts: exact to the limits, digits past the fourth decimal
// rounded half to even without going through a double.
TEST(JetImportValues, CurrencyTexts) {
    const std::pair<const char*, int64_t> taken[] = {
        {"922337203685477.5807", INT64_MAX}, {"-922337203685477.5808", INT64_MIN},
        {"0000922337203685477.5807", INT64_MAX}, {"1.00005", 10000}, {"1.00015", 10002},
        {"1.000050001", 10001}, {"-2.49995", -25000}, {"+.5", 5000}, {"-922337203685477.58085", INT64_MIN},
    };
    for (const auto& [text, units] : taken) {
        auto parsed = jet::wr::parseCurrency(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->units, units) << text;
    }
    for (const char* text : {"922337203685477.58075", "-922337203685477.58086", "1e5", "", "-"}) {
        EXPECT_FALSE(jet::wr::parseCurrency(text)) << text;
    }
}

// Decimals as the provider converts them: into a decimal column rounded to
// its scale (half to even, from the digits) and held against its
// precision; out of one into the other numeric types as any number.
TEST(JetImportValues, DecimalsConvertedBothWays) {
    auto column = [](jet::ColumnType type) {
        jet::Column c;
        c.name = "d";
        c.type = type;
        c.precision = 5;
        c.scale = 2;
        return c;
    };
    auto decimal = [](uint64_t magnitude, uint8_t scale, bool negative = false) {
        return jet::Value::decimal({negative, 0, magnitude, 18, scale});
    };
    const struct {
        jet::ColumnType type;
        jet::Value value;
        std::string stored;  // as the CSV export prints it, or the error
    } cases[] = {
        {jet::ColumnType::Numeric, jet::Value::text("1.005"), "1.00"},
        {jet::ColumnType::Numeric, jet::Value::text("1.015"), "1.02"},
        {jet::ColumnType::Numeric, jet::Value::text("-2.345"), "-2.34"},
        {jet::ColumnType::Numeric, jet::Value::text("2.3451"), "2.35"},
        {jet::ColumnType::Numeric, jet::Value::text("999.994"), "999.99"},
        {jet::ColumnType::Numeric, jet::Value::text("-0.001"), "0.00"},
        {jet::ColumnType::Numeric, jet::Value::real(0.125), "0.12"},
        {jet::ColumnType::Numeric, jet::Value::longInteger(123), "123.00"},
        {jet::ColumnType::Numeric, jet::Value::currency({12350}), "1.24"},
        {jet::ColumnType::Numeric, decimal(12350, 4), "1.24"},
        {jet::ColumnType::Numeric, jet::Value::text("999.995"),
         "column d: cannot store a Text value in a Numeric column: out of range: more than 5 digits with 2 after "
         "the point"},
        {jet::ColumnType::Numeric, decimal(1000000, 2),
         "column d: cannot store a Decimal value in a Numeric column: out of range: more than 5 digits with 2 "
         "after the point"},
        {jet::ColumnType::Numeric, jet::Value::text("1,5"),
         "column d: cannot store a Text value in a Numeric column: not a number"},
        {jet::ColumnType::Long, decimal(25, 1), "2"},
        {jet::ColumnType::Long, decimal(35, 1), "4"},
        {jet::ColumnType::Integer, decimal(15, 1, true), "-2"},
        {jet::ColumnType::Long, decimal(3000000000, 0),
         "column d: cannot store a Decimal value in a Long column: out of range"},
        {jet::ColumnType::Currency, decimal(1234575, 5), "12.3458"},
        {jet::ColumnType::Currency, decimal(9999999999999999999u, 0),
         "column d: cannot store a Decimal value in a Currency column: out of range"},
        {jet::ColumnType::Double, decimal(125, 2), "1.25"},
        {jet::ColumnType::Boolean, decimal(0, 2), "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        std::string stored;
        try {
            jet::appendCsvCell(stored, jet::wr::convertForColumn(column(c.type), c.value));
        } catch (const jet::UsageError& e) {
            stored = e.what();
        }
        EXPECT_EQ(stored, c.stored);
    }
}

// A caller's mistake is a UsageError, not a FormatError (which says the
// file contradicts the format).
TEST(JetImportValues, CallerMistakesAreUsageErrors) {
    jet::TableSchema schema{"T", {{"n", jet::ColumnType::Long, 0}, {"t", jet::ColumnType::Text, 2}}};
    jet::TableDefinition def = jet::wr::layoutTable(schema, jet::table_type::kUser);
    EXPECT_THROW(jet::wr::convertForColumn(def.columns[0], jet::Value::text("x")), jet::UsageError);
    EXPECT_THROW(jet::wr::convertForColumn(def.columns[0], jet::Value::text("2147483648")), jet::UsageError);
    struct NoStore : jet::wr::LongValueStore {
        uint32_t storeSingle(const jet::Column&, std::span<const uint8_t>) override { return 0; }
        uint32_t storeChain(const jet::Column&, std::span<const uint8_t>) override { return 0; }
    } store;
    std::vector<jet::Value> tooLong{jet::Value::longInteger(1), jet::Value::text("abc")};
    try {
        jet::wr::packRow(def, tooLong, store, jet::layoutFor(jet::JetVersion::Jet4));
        ADD_FAILURE() << "no error";
    } catch (const jet::UsageError& e) {
        EXPECT_STREQ(e.what(), "column t: a text of 3 characters is longer than the column's 2");
    }
}

}  // namespace
