// Appending rows with jettool import, checked against both independent
// readers: what goes in comes out of mdbtools, mdb-reader and jettool
// export alike, over many pages, long values of every size, tables made by
// Access, and tables whose usage map outgrows its row. A failed import
// leaves the file as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "write_orders_data.h"
#include "write_test_support.h"

namespace {

using namespace jet_write_test;

// Creates the orders table and imports csv into it.
std::string ordersDatabase(const ScratchDir& dir, const std::string& csv) {
    writeText(dir.file("schema.json"), kOrdersSchema);
    const std::string db = dir.file("orders.mdb");
    Output created = jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json")));
    EXPECT_EQ(created.status, 0) << created.err;
    writeText(dir.file("rows.csv"), csv);
    Output imported = jettool("import " + shellQuoted(db) + " Orders " + shellQuoted(dir.file("rows.csv")));
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out + imported.err, "");
    return db;
}

TEST(JetAppend, EveryTypeOverManyPagesReadsBackInBothReaders) {
    ScratchDir dir("append-all");
    const std::string csv = ordersCsv(0, 1200);
    const std::string db = ordersDatabase(dir, csv);
    expectAllReaders(db, "Orders", csv);
    EXPECT_GT(std::filesystem::file_size(db), 200u * 4096u);  // data and long-value pages
}

TEST(JetAppend, ImportAfterExportGivesTheSameRows) {
    ScratchDir dir("append-roundtrip");
    const std::string first = ordersDatabase(dir, ordersCsv(0, 300, 11));
    Output exported = jetExport(first, "Orders");
    ASSERT_EQ(exported.status, 0);
    writeText(dir.file("exported.csv"), exported.out);
    const std::string second = dir.file("second.mdb");
    ASSERT_EQ(jettool("create " + shellQuoted(second) + " " + shellQuoted(dir.file("schema.json"))).status, 0);
    ASSERT_EQ(jettool("import " + shellQuoted(second) + " Orders " + shellQuoted(dir.file("exported.csv"))).status, 0);
    EXPECT_EQ(firstDifference(exported.out, jetExport(second, "Orders").out), "");
}

// Empty texts and binaries are not Null; mdbtools prints them as empty cells
// (it cannot tell them apart), so only mdb-reader and jettool are compared.
TEST(JetAppend, EmptyTextIsNotNull) {
    ScratchDir dir("append-empty");
    const std::string csv = std::string(kOrdersHeader) + ",\"\",\"\",,,0,,,,,\"\",\"\",\n";
    const std::string db = ordersDatabase(dir, csv);
    EXPECT_EQ(jetExport(db, "Orders").out, csv);
    EXPECT_EQ(mdbReader(db, "Orders").out, csv);
}

// The readers print GUIDs each in its own way (see the corpus notes):
// mdb-reader in lower case without braces, mdbtools without the last hyphen
// and, with -b hex, as the hex of that text.
TEST(JetAppend, GuidValues) {
    ScratchDir dir("append-guid");
    writeText(dir.file("schema.json"), R"({"tables": [{"name": "G", "columns": [
        {"name": "k", "type": "guid"}, {"name": "n", "type": "long"}]}]})");
    const std::string db = dir.file("g.mdb");
    ASSERT_EQ(jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json"))).status, 0);
    const std::string csv = "k,n\n\"{8E39276A-BCA8-4AC4-891E-49911D8438DD}\",1\n,2\n";
    writeText(dir.file("g.csv"), csv);
    ASSERT_EQ(jettool("import " + shellQuoted(db) + " G " + shellQuoted(dir.file("g.csv"))).status, 0);
    EXPECT_EQ(jetExport(db, "G").out, csv);
#ifndef _WIN32  // the two readers' own forms; on Windows they are not there
    EXPECT_EQ(mdbReader(db, "G").out, "k,n\n\"8e39276a-bca8-4ac4-891e-49911d8438dd\",1\n,2\n");
    std::string mdbtoolsText = "{8E39276A-BCA8-4AC4-891E49911D8438DD}";
    std::string hex;
    for (unsigned char c : mdbtoolsText) {
        static const char* digits = "0123456789ABCDEF";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    EXPECT_EQ(mdbExport(db, "G").out, "k,n\n\"" + hex + "\",1\n,2\n");
#endif
}

TEST(JetAppend, SecondImportFillsThePageWithRoom) {
    ScratchDir dir("append-twice");
    const std::string db = ordersDatabase(dir, std::string(kOrdersHeader) + "\"2001-02-03 04:05:06\",\"A\",,1,1.5,1,,,,,,,\n");
    const auto sizeAfterFirst = std::filesystem::file_size(db);
    writeText(dir.file("more.csv"), std::string(kOrdersHeader) + ",\"B\",,2,,0,,,,,,,\n,\"C\",,3,,1,,,,,,,\n");
    ASSERT_EQ(jettool("import " + shellQuoted(db) + " Orders " + shellQuoted(dir.file("more.csv"))).status, 0);
    EXPECT_EQ(std::filesystem::file_size(db), sizeAfterFirst);
    expectAllReaders(db, "Orders",
                     std::string(kOrdersHeader) + "\"2001-02-03 04:05:06\",\"A\",,1,1.5,1,,,,,,,\n" +
                         ",\"B\",,2,,0,,,,,,,\n,\"C\",,3,,1,,,,,,,\n");
}

// More data pages than an inline usage map can reach (512): the map turns
// into one of bitmap pages.
TEST(JetAppend, UsageMapOutgrowsItsRow) {
    ScratchDir dir("append-wide-map");
    writeText(dir.file("schema.json"),
              R"({"tables": [{"name": "T", "columns": [{"name": "n", "type": "long"},
                 {"name": "t", "type": "text", "size": 255}]}]})");
    const std::string db = dir.file("t.mdb");
    ASSERT_EQ(jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json"))).status, 0);
    std::string csv = "n,t\n";
    std::string wide;
    for (int k = 0; k < 250; ++k) wide += "\xD0\x96";  // Cyrillic: not compressible, 500 bytes
    for (int i = 0; i < 4200; ++i) csv += std::to_string(i) + ",\"" + wide + "\"\n";
    writeText(dir.file("t.csv"), csv);
    ASSERT_EQ(jettool("import " + shellQuoted(db) + " T " + shellQuoted(dir.file("t.csv"))).status, 0);
    EXPECT_GT(std::filesystem::file_size(db), 560u * 4096u);
    expectAllReaders(db, "T", csv);
}

TEST(JetAppend, IntoATableMadeByAccess) {
    ScratchDir dir("append-access");
    const std::string db = copySample(dir, "delTestV2000.mdb");
    writeText(dir.file("rows.csv"), "a,b\n\"new\",\"row\"\n\"Ünï\",\n");
    Output r = jettool("import " + shellQuoted(db) + " Table " + shellQuoted(dir.file("rows.csv")));
    ASSERT_EQ(r.status, 0) << r.err;
    expectAllReaders(db, "Table", "a,b\n\"z\",\"y\"\n\"v\",\"u\"\n\"new\",\"row\"\n\"Ünï\",\n");
}

// Decimal (numeric) columns exist only in tables made by Access.
TEST(JetAppend, DecimalColumnsOfAnAccessTable) {
    ScratchDir dir("append-decimal");
    const std::string db = copySample(dir, "fixedNumericTestV2003.mdb");
    const std::string rows = "\"x\",123456789012345678,-5,,0,-999999999999999999,7\n";
    writeText(dir.file("rows.csv"), "col1,col2,col3,col4,col5,col6,col7\n" + rows);
    Output r = jettool("import " + shellQuoted(db) + " test " + shellQuoted(dir.file("rows.csv")));
    ASSERT_EQ(r.status, 0) << r.err;
    expectAllReaders(db, "test", readText(samplePath("expected/fixedNumericTestV2003.mdb/test.csv")) + rows);
    writeText(dir.file("bad.csv"), "col2\n1234567890123456789\n");
    Output tooLong = jettool("import " + shellQuoted(db) + " test " + shellQuoted(dir.file("bad.csv")));
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_EQ(tooLong.err, "jettool: " + db + ": table 'test': " + dir.file("bad.csv") +
                               ": line 2: column col2: cannot store a Text value in a Numeric column: out of "
                               "range: more than 18 digits with 0 after the point\n");
}

struct ImportError {
    const char* name;
    std::string csv;
    std::string cause;  // after "jettool: <db>: table 'Orders': "
};

TEST(JetAppend, ImportErrorsChangeNothing) {
    ScratchDir dir("append-errors");
    const std::string db = ordersDatabase(dir, ordersCsv(0, 20));
    const std::string before = readText(db);
    std::string late = ordersCsv(0, 700);
    late += "\"not a date\",,,,,0,,,,,,,\n";
    const std::string csvPath = dir.file("bad.csv");
    const ImportError cases[] = {
        {"unknown column", "Nope\n1\n", csvPath + ": the header names the unknown column 'Nope'"},
        {"column twice", "Qty,qty\n1,2\n", csvPath + ": the header names 'qty' twice"},
        {"empty file", "", csvPath + ": the file is empty (no header line)"},
        {"cell count", "Qty,Small\n1\n", csvPath + ": line 2: the line has 1 cells, the header 2"},
        {"text too long", "Symbol\n\"123456789012345678901\"\n",
         csvPath + ": line 2: column Symbol: a text of 21 characters is longer than the column's 20"},
        {"out of range", "Qty\n1\n2147483648\n",
         csvPath + ": line 3: column Qty: cannot store a Text value in a Long column: out of range"},
        {"not a number", "Tiny\nabc\n",
         csvPath + ": line 2: column Tiny: cannot store a Text value in a Byte column: not a number"},
        {"bad hex", "Raw\n\"0G\"\n", csvPath + ": line 2: column Raw: \"0G\" is not hex bytes"},
        {"binary too long", "Raw\n\"" + std::string(34, 'A') + "\"\n",
         csvPath + ": line 2: column Raw: a value of 17 bytes is longer than the column's 16"},
        {"quote not closed", "Symbol\n\"open\n", csvPath + ": line 2: a quoted cell is not closed"},
        {"late bad date", late,
         csvPath + ": line 702: column CreationDate: cannot store a Text value in a Date/Time column: "
                   "not a date as YYYY-MM-DD HH:MM:SS"},
    };
    for (const ImportError& c : cases) {
        writeText(csvPath, c.csv);
        Output r = jettool("import " + shellQuoted(db) + " Orders " + shellQuoted(csvPath));
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, "jettool: " + db + ": table 'Orders': " + c.cause + "\n") << c.name;
        EXPECT_TRUE(readText(db) == before) << c.name << ": the file changed";
    }
}

TEST(JetAppend, IndexedTablesOfAccessTakeRowsJet3FilesAndSystemTablesDoNot) {
    ScratchDir dir("append-refused");
    writeText(dir.file("rows.csv"), "CD_AGENTE\n1\n");
    // An Access-made table with a descending index on CD_AGENTE: the row
    // goes in and the index keeps up.
    const std::string indexed = copySample(dir, "compIndexTestV2000.mdb");
    Output r = jettool("import " + shellQuoted(indexed) + " Table1 " + shellQuoted(dir.file("rows.csv")));
    EXPECT_EQ(r.status, 0) << r.err;
    Output check = jettool("check " + shellQuoted(indexed));
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, "");

    const std::string jet3 = copySample(dir, "compIndexTestV1997.mdb");
    Output old = jettool("import " + shellQuoted(jet3) + " Table1 " + shellQuoted(dir.file("rows.csv")));
    EXPECT_EQ(old.status, 1);
    EXPECT_EQ(old.err, "jettool: " + jet3 + ": a Jet 3 (Access 97) database can only be opened read-only\n");

    // The catalog of a file made here has no index, but is still the engine's own.
    const std::string created = ordersDatabase(dir, std::string(kOrdersHeader));
    writeText(dir.file("catalog.csv"), "Id\n99\n");
    Output system = jettool("import " + shellQuoted(created) + " MSysObjects " + shellQuoted(dir.file("catalog.csv")));
    EXPECT_EQ(system.status, 1);
    EXPECT_EQ(system.err, "jettool: " + created +
                              ": table 'MSysObjects': table MSysObjects is a system table; it is not changed\n");

    Output usage = jettool("import " + shellQuoted(indexed) + " Table1");
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err, "usage: jettool import FILE TABLE CSV\n");
    Output noCsv = jettool("import " + shellQuoted(indexed) + " Table1 " + shellQuoted(dir.file("none.csv")));
    EXPECT_EQ(noCsv.status, 1);
    EXPECT_EQ(noCsv.err, "jettool: " + dir.file("none.csv") + ": cannot open the CSV file\n");
}

// The system refuses to let the file grow (as on a full disk): the import
// fails, and the file keeps its size and every earlier row.
TEST(JetAppend, FileThatCannotGrowKeepsItsRows) {
#ifdef _WIN32
    GTEST_SKIP() << "the refused write is made with the POSIX shell's ulimit -f, which Windows does not have";
#endif
    ScratchDir dir("append-full");
    const std::string earlier = ordersCsv(0, 40);
    const std::string db = ordersDatabase(dir, earlier);
    const auto size = std::filesystem::file_size(db);
    writeText(dir.file("more.csv"), ordersCsv(40, 2000));
    // ulimit -f counts 1024-byte blocks; SIGXFSZ ignored so that write fails with EFBIG.
    Output r = runShell("trap '' XFSZ; ulimit -f " + std::to_string(size / 1024 + 64) + "; " +
                     shellQuoted(JETTOOL_PATH) + " import " + shellQuoted(db) + " Orders " +
                     shellQuoted(dir.file("more.csv")));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("jettool: " + db + ": table 'Orders': ", 0), 0u) << r.err;
    EXPECT_EQ(std::filesystem::file_size(db), size);
    expectAllReaders(db, "Orders", earlier);
}

}  // namespace
