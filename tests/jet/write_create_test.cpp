// Creating databases from a schema: jettool create makes files that both
// independent readers (mdbtools and mdb-reader) open, listing the schema's
// tables with their columns in order; schema errors are refused with one
// line naming the schema file and the cause.
#include <gtest/gtest.h>

#include "jet/create_schema.h"
#include "write_test_support.h"

namespace {

using namespace jet_write_test;

// Fourteen columns in Orders, one for each schema type name, with Plain a text column given no
// size; the second table's name holds a space, so every listing below must print it whole.
const char* kAllTypesSchema = R"({"tables": [
  {"name": "Orders", "columns": [
    {"name": "CreationDate", "type": "datetime"}, {"name": "Symbol", "type": "text", "size": 20},
    {"name": "Note", "type": "memo"}, {"name": "Qty", "type": "long"},
    {"name": "price", "type": "double"}, {"name": "IsActivePosition", "type": "boolean"},
    {"name": "Small", "type": "integer"}, {"name": "Tiny", "type": "byte"},
    {"name": "Amount", "type": "money"}, {"name": "Ratio", "type": "single"},
    {"name": "Raw", "type": "binary", "size": 16}, {"name": "Picture", "type": "ole"},
    {"name": "Key", "type": "guid"}, {"name": "Plain", "type": "text"}]},
  {"name": "Second table", "columns": [{"name": "x", "type": "long"}]}]})";

// The CSV header every exporter must print for the new Orders table: the column names in schema
// order and no row lines, so one comparison checks both the order of the columns and that a
// created table starts empty.
const char* kAllTypesHeader =
    "CreationDate,Symbol,Note,Qty,price,IsActivePosition,Small,Tiny,Amount,Ratio,Raw,Picture,Key,Plain\n";

// Three tools list the tables: mdbtools, mdb-reader and jettool itself, each expected to print the
// names in the order the schema gives them.
TEST(JetCreate, BothReadersListTheTablesAndColumns) {
    ScratchDir dir("create");
    writeText(dir.file("schema.json"), kAllTypesSchema);
    const std::string db = dir.file("new.mdb");
    Output created = jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json")));
    ASSERT_EQ(created.status, 0) << created.err;
    // A create that succeeds prints nothing, neither on standard output nor on standard error.
    EXPECT_EQ(created.out + created.err, "");

    EXPECT_EQ(mdbTables(db).out, "Orders\nSecond table\n");
    EXPECT_EQ(mdbReader(db).out, "Orders\nSecond table\n");
    EXPECT_EQ(jettool("tables " + shellQuoted(db)).out, "Orders\nSecond table\n");

    // The three exporters each run on Orders; each must exit with status 0 and print only the
    // header.
    for (const Output& r : {mdbExport(db, "Orders"), mdbReader(db, "Orders"), jetExport(db, "Orders")}) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, kAllTypesHeader);
    }
    EXPECT_EQ(mdbReader(db, "Second table").out, "x\n");
    EXPECT_EQ(mdbExport(db, "Second table").out, "x\n");
}

// Two edge cases in one file: a path that already holds something that is not a database, and a
// schema whose tables list is empty.
TEST(JetCreate, ReplacesAnExistingFileAndAcceptsNoTables) {
    ScratchDir dir("create-replace");
    const std::string db = dir.file("new.mdb");
    // Plain text stands where the database goes; create must write over it rather than refuse the
    // path.
    writeText(db, "old content");
    writeText(dir.file("schema.json"), R"({"tables": []})");
    ASSERT_EQ(jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json"))).status, 0);
    // With no tables the listings are empty, yet mdb-reader still has to open the file and exit
    // with status 0.
    EXPECT_EQ(mdbTables(db).out, "");
    EXPECT_EQ(mdbReader(db).status, 0);
    EXPECT_EQ(mdbReader(db).out, "");
}

// 255 columns with long names: the table definition spans several pages.
TEST(JetCreate, WideTableDefinitionOverSeveralPages) {
    ScratchDir dir("create-wide");
    std::string schema = R"({"tables": [{"name": "Wide", "columns": [)";
    std::string header;
    // Even i gives a long column and odd i a text column. Each name is 33 fixed characters plus 1
    // to 3 digits, so the 255 names alone come to 255 × 33 + 655 = 9070 characters.
    for (int i = 0; i < 255; ++i) {
        std::string name = "a_rather_long_column_name_number_" + std::to_string(i);
        // The i ? "," : "" test puts a comma before every entry except the first, both in the JSON
        // and in the expected header.
        schema += std::string(i ? "," : "") + R"({"name": ")" + name + R"(", "type": ")" +
                  (i % 2 ? "text" : "long") + R"("})";
        header += (i ? "," : "") + name;
    }
    schema += "]}]}";
    writeText(dir.file("schema.json"), schema);
    const std::string db = dir.file("wide.mdb");
    ASSERT_EQ(jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json"))).status, 0);
    EXPECT_EQ(mdbExport(db, "Wide").out, header + "\n");
    EXPECT_EQ(mdbReader(db, "Wide").out, header + "\n");
    EXPECT_EQ(jetExport(db, "Wide").out, header + "\n");
}

// One refused schema: a label used only in failure messages, the JSON text to write, and the
// expected cause.
struct SchemaCase {
    const char* name;
    std::string json;
    std::string cause;  // after "jettool: <schema file>: "
};

// Concatenates text the given number of times; zero or a negative count gives an empty string.
std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Limits on names count characters, not bytes: 64 letters of two UTF-8
// bytes each make a name Access takes.
TEST(JetCreate, NamesOfNonAsciiLettersUpTo64Characters) {
    ScratchDir dir("create-long-names");
    // 33 copies of a two-byte letter make 33 characters but 66 bytes, over 64 only when bytes are
    // counted. The column name sits exactly at the limit: 64 characters, 128 bytes.
    const std::string table = repeated("Ä", 33);
    const std::string column = repeated("ж", 64);
    writeText(dir.file("schema.json"), R"({"tables": [{"name": ")" + table + R"(", "columns": [{"name": ")" +
                                           column + R"(", "type": "long"}]}]})");
    const std::string db = dir.file("names.mdb");
    Output created = jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json")));
    ASSERT_EQ(created.status, 0) << created.err;
    expectAllReaders(db, table, column + "\n");
}

TEST(JetCreate, RefusesBadSchemas) {
    ScratchDir dir("create-bad");
    // Wraps the given column JSON in a schema holding one table T; an empty argument gives a table
    // with no columns, as the "no columns" case uses.
    auto table = [](const std::string& columns) {
        return R"({"tables": [{"name": "T", "columns": [)" + columns + "]}]}";
    };
    // Names compare without regard to case, non-ASCII letters included (Ä and ä, ß and ẞ), and the
    // message quotes the later spelling. Unknown keys such as "sise" are refused rather than
    // ignored. The primary key counts as an index named PrimaryKey, so an index called
    // "primarykey" clashes with it.
    const SchemaCase cases[] = {
        {"no tables list", R"({"table": []})", "the schema must be an object with a \"tables\" list"},
        {"unknown type", table(R"({"name": "a", "type": "decimal"})"),
         "table \"T\", column \"a\": unknown type \"decimal\""},
        {"size on a long", table(R"({"name": "a", "type": "long", "size": 4})"),
         "table \"T\", column \"a\": the type Long takes no size"},
        {"text too long", table(R"({"name": "a", "type": "text", "size": 256})"),
         "table \"T\", column \"a\": a text size must be 1 to 255 characters"},
        {"binary too long", table(R"({"name": "a", "type": "binary", "size": 511})"),
         "table \"T\", column \"a\": a binary size must be 1 to 510 bytes"},
        {"same column twice", table(R"({"name": "a", "type": "long"}, {"name": "A", "type": "text"})"),
         "table \"T\": the column name \"A\" appears twice"},
        {"no columns", table(""), "table \"T\" has no columns"},
        {"system name", R"({"tables": [{"name": "MSysThing", "columns": [{"name": "a", "type": "long"}]}]})",
         "table \"MSysThing\": names beginning with MSys are the system's"},
        {"same table twice",
         R"({"tables": [{"name": "T", "columns": [{"name": "a", "type": "long"}]},
                        {"name": "t", "columns": [{"name": "a", "type": "long"}]}]})",
         "the table name \"t\" appears twice"},
        {"unknown key", table(R"({"name": "a", "type": "long", "sise": 4})"),
         "table \"T\", column \"a\": unknown key \"sise\""},
        {"same table twice but for the case of a non-ASCII letter",
         R"({"tables": [{"name": "Äpfel", "columns": [{"name": "a", "type": "long"}]},
                        {"name": "äpfel", "columns": [{"name": "a", "type": "long"}]}]})",
         "the table name \"äpfel\" appears twice"},
        {"same column twice but for the case of a non-ASCII letter",
         table(R"({"name": "straße", "type": "long"}, {"name": "STRAẞE", "type": "long"})"),
         "table \"T\": the column name \"STRAẞE\" appears twice"},
        {"primary key over a missing column",
         R"({"tables": [{"name": "T", "columns": [{"name": "a", "type": "long"}], "primaryKey": ["b"]}]})",
         "table \"T\", index \"PrimaryKey\": no column \"b\""},
        {"index over a memo column",
         R"({"tables": [{"name": "T", "columns": [{"name": "m", "type": "memo"}],
                         "indexes": [{"name": "ByM", "columns": ["m"]}]}]})",
         "table \"T\", index \"ByM\": a Memo column cannot be indexed"},
        {"index without columns",
         R"({"tables": [{"name": "T", "columns": [{"name": "a", "type": "long"}],
                         "indexes": [{"name": "I", "columns": []}]}]})",
         "table \"T\", index \"I\" names no column"},
        {"one column twice in an index",
         R"({"tables": [{"name": "T", "columns": [{"name": "a", "type": "long"}],
                         "indexes": [{"name": "I", "columns": ["a", "A"]}]}]})",
         "table \"T\", index \"I\": the column \"A\" appears twice"},
        {"the primary key's name taken",
         R"({"tables": [{"name": "T", "columns": [{"name": "a", "type": "long"}], "primaryKey": ["a"],
                         "indexes": [{"name": "primarykey", "columns": ["a"]}]}]})",
         "table \"T\": the index name \"primarykey\" appears twice"},
        {"unknown index key",
         R"({"tables": [{"name": "T", "columns": [{"name": "a", "type": "long"}],
                         "indexes": [{"name": "I", "columns": ["a"], "descending": true}]}]})",
         "table \"T\", index \"I\": unknown key \"descending\""},
        {"65 characters, two bytes each", table(R"({"name": ")" + repeated("Ä", 65) + R"(", "type": "long"})"),
         "table \"T\", column \"" + repeated("Ä", 65) + "\": the name is longer than 64 characters"},
    };
    // Every case reuses the same schema path and the same target file.
    const std::string schemaPath = dir.file("schema.json");
    const std::string db = dir.file("never.mdb");
    for (const SchemaCase& c : cases) {
        writeText(schemaPath, c.json);
        Output r = jettool("create " + shellQuoted(db) + " " + shellQuoted(schemaPath));
        // A refused schema exits with status 1 and exactly one line on standard error: the jettool
        // prefix, the schema path, then the cause.
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, "jettool: " + schemaPath + ": " + c.cause + "\n") << c.name;
        // A refused schema must leave no database file behind.
        EXPECT_FALSE(std::filesystem::exists(db)) << c.name;
    }
    // JSON cut off after the opening bracket of the list.
    writeText(schemaPath, "{\"tables\": [");
    Output broken = jettool("create " + shellQuoted(db) + " " + shellQuoted(schemaPath));
    EXPECT_EQ(broken.status, 1);
    // An rfind starting at position 0 serves as a starts-with test: only the prefix up to "not
    // valid JSON: " is fixed, not the parser's details after it.
    EXPECT_EQ(broken.err.rfind("jettool: " + schemaPath + ": not valid JSON: ", 0), 0u) << broken.err;
}

TEST(JetCreate, CommandLineErrors) {
    ScratchDir dir("create-cli");
    // A missing argument is a usage error with status 2, apart from status 1 for failures while
    // running.
    Output usage = jettool("create " + shellQuoted(dir.file("x.mdb")));
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err, "usage: jettool create FILE SCHEMA.json\n");
    // A schema path that does not exist is reported against the schema path, not the database.
    Output missing = jettool("create " + shellQuoted(dir.file("x.mdb")) + " " + shellQuoted(dir.file("none.json")));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "jettool: " + dir.file("none.json") + ": cannot open the schema file\n");
    writeText(dir.file("s.json"), R"({"tables": []})");
    const std::string inMissingFolder = dir.file("no/such/folder/x.mdb");
    // Creating in a folder that does not exist fails with the system's error text after the target
    // path.
    Output noFolder = jettool("create " + shellQuoted(inMissingFolder) + " " + shellQuoted(dir.file("s.json")));
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_EQ(noFolder.err, "jettool: " + inMissingFolder +
                                ": cannot create a file beside it: No such file or directory\n");
}

// Schema type names map to column types: "money" gives Currency and "ole" gives Ole. The match is
// case-sensitive, so "Text" gives nullopt rather than the text type.
TEST(JetCreate, SchemaTypeNames) {
    EXPECT_EQ(jet::columnTypeFromSchemaName("money"), jet::ColumnType::Currency);
    EXPECT_EQ(jet::columnTypeFromSchemaName("ole"), jet::ColumnType::Ole);
    EXPECT_EQ(jet::columnTypeFromSchemaName("Text"), std::nullopt);
}

}  // namespace
