/*
 * Builds the sandbox machine each migration test starts from, plus the helpers that read results
 * back. The constructor makes C:\Upgrade and D:\Q and creates the new-layout template. It then
 * builds the RunContext and the Migration over that file system, so a test can arrange files
 * before calling a routine. Databases are read back two ways: readTable uses the jet engine, while
 * mdbExport runs the external mdb-export. Its CSV output is split by parseCsvLine and compared
 * cell by cell through sameCell in expectSameOrders.
 */
#include "migration_test_support.h"

#include "test_support/copy_replacing.h"
#include "test_support/program_run.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "jet/create_database.h"
#include "jet/database.h"
#include "layouts/quorvanta_layouts.h"
#include "shiftwell/migration/order_columns.h"

namespace migtest {

MigrationSandbox::MigrationSandbox()
    : box(world::Sandbox::create("shiftwell-migration")), fs(box.fileSystem()) {
    box.makeFolder("C:\\Upgrade");
    box.makeFolder("D:\\Q");
    // The current folder is C:\Upgrade, so a relative path would resolve there. The
    // relative-location test checks that such a path is left alone.
    fs->setCurrentDirectory("C:\\Upgrade");
    // The template is created fresh for every test from the new-layout schema. A failure is
    // reported but not fatal, so later checks on the file fail instead.
    const jet::Status made =
        jet::createDatabase(box.host(kTemplate).string(), layouts::newLayoutSchema());
    EXPECT_TRUE(made.ok());
    context = std::make_unique<shiftwell::RunContext>(*fs, special, "C:\\Upgrade", view,
                                                      runtest::fixedTime);
    // m_AppPath carries a trailing backslash, unlike the folder passed to the RunContext.
    // m_InstPath is D:\Q\, the folder whose log installationLog reads.
    context->m_AppPath = "C:\\Upgrade\\";
    context->m_InstPath = kInstPath;
    // The Migration is built last because it is given the context, which must already exist.
    migration = std::make_unique<shiftwell::migration::Migration>(*context, runtest::fixedTime);
}

void MigrationSandbox::writeOldOrders(const std::vector<world::Record>& orders) {
    // Only the Orders table is written, so the old database holds no accounts.
    writeDatabase(kOldDb, layouts::oldLayoutSchema(), {{"Orders", orders}});
}

void MigrationSandbox::writeDatabase(const std::string& winPath, const jet::DatabaseSchema& schema,
                                     const std::vector<world::TableRecords>& tables) {
    world::writeDatabase(box.host(winPath), schema, tables);
}

void MigrationSandbox::placeTemplate() {
    // Copies the template over kNewDb, taking the place of any file an earlier case left there.
    testsupport::copyReplacing(box.host(kTemplate), box.host(kNewDb));
}

std::vector<world::Record> MigrationSandbox::readTable(const std::string& winPath,
                                                       const std::string& table) {
    std::vector<world::Record> out;
    auto database = jet::Database::open(box.host(winPath).string());
    // A failed open is reported and gives an empty list rather than ending the test. The error
    // message is read only when the open failed.
    EXPECT_TRUE(database.ok()) << (database ? "" : database.error().message());
    if (!database) return out;
    auto recordset = (*database)->openRecordset(table);
    EXPECT_TRUE(recordset.ok());
    if (!recordset) return out;
    while (!recordset->eof()) {
        auto values = recordset->currentValues();
        EXPECT_TRUE(values.ok());
        world::Record record;
        // Each value is paired by position with its column's name from the recordset definition. A
        // record therefore lists every column in table order, Nulls included.
        for (std::size_t i = 0; i < values->size(); ++i) {
            record.emplace_back(recordset->definition().columns[i].name, (*values)[i]);
        }
        out.push_back(std::move(record));
        EXPECT_TRUE(recordset->moveNext().ok());
    }
    return out;
}

Lines MigrationSandbox::installationLog() const {
    Lines out;
    const std::string path = std::string(kInstPath) + "QuorvantaUpgrade.Log";
    if (!box.exists(path)) return out;
    const std::string text = box.readFile(path);
    std::size_t from = 0;
    // Splits on CRLF. Text after the last CRLF is dropped, so "a\r\nb" yields only "a".
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
        const std::string line = text.substr(from, at - from);
        // Lines beginning "Opened: " and the row of 24 asterisks are skipped. Only the routines'
        // own lines are compared.
        if (line.rfind("Opened: ", 0) == 0 || line == "************************") continue;
        out.push_back(line);
    }
    return out;
}

std::vector<std::uint8_t> MigrationSandbox::bytes(const std::string& winPath) const {
    std::ifstream in(box.host(winPath), std::ios::binary);
    // Reads the whole file as bytes. A missing file leaves the stream failed, so the vector comes
    // back empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<world::Record> threeOrders() {
    using jet::Value;
    std::vector<world::Record> orders = world::worldOrders(1);
    // resize keeps the first three records of worldOrders(1) in their order.
    orders.resize(3);  // midnight, 17:05:09, no CreationDate
    return orders;
}

namespace {

// One CSV record of mdb-export's output (quoted cells, "" for a quote).
Lines parseCsvLine(const std::string& line) {
    // Starts with one empty cell, so a line without commas gives one cell and an empty line gives
    // one empty cell. Each comma outside quotes opens the next cell.
    Lines cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes, a doubled quote is one literal quote, so "a""b" gives a"b. A single
            // quote closes the quoted part; later characters still join the same cell.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cells.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

bool sameCell(const std::string& a, const std::string& b) {
    // Equal text matches at once. Otherwise both cells must parse wholly as numbers and differ by
    // at most one millionth of the larger of 1 and |x|. So 125.45 and 125.4500001 match, while 0.5
    // and 0.501 do not.
    if (a == b) return true;
    char* endA = nullptr;
    char* endB = nullptr;
    const double x = std::strtod(a.c_str(), &endA);
    const double y = std::strtod(b.c_str(), &endB);
    // strtod on an empty string stops at its terminator, which would pass the end check. That is
    // why empty cells are refused explicitly.
    if (a.empty() || b.empty() || *endA != '\0' || *endB != '\0') return false;
    return std::fabs(x - y) <= 1e-6 * std::max(1.0, std::fabs(x));
}

}  // namespace

Exported mdbExport(const std::filesystem::path& file, const std::string& table) {
    Exported out;
    // Dates and times are both exported as yyyy-mm-dd hh:mm:ss, so cells from the two files
    // compare as text. The path and table are quoted for the shell.
    const testsupport::ProgramResult run =
        testsupport::runShell("mdb-export -D '%Y-%m-%d %H:%M:%S' -T '%Y-%m-%d %H:%M:%S' " +
                              testsupport::shellQuoted(file.string()) + " " +
                              testsupport::shellQuoted(table));
    out.status = run.status;
    const std::string& text = run.out;
    std::size_t from = 0;
    // Splits on \n. The first line becomes the header and each later line a row; a last line
    // without \n is not read.
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
        Lines cells = parseCsvLine(text.substr(from, at - from));
        if (out.header.empty()) {
            out.header = std::move(cells);
        } else {
            out.rows.push_back(std::move(cells));
        }
    }
    return out;
}

void expectSameOrders(const std::filesystem::path& oldFile, const std::filesystem::path& newFile) {
    const Exported before = mdbExport(oldFile, "Orders");
    const Exported after = mdbExport(newFile, "Orders");
    ASSERT_EQ(before.status, 0) << "mdb-export cannot read " << oldFile;
    ASSERT_EQ(after.status, 0) << "mdb-export cannot read " << newFile;
    ASSERT_EQ(after.rows.size(), before.rows.size());
    // Finds a column regardless of case. A missing column adds a failure and returns 0, so the
    // comparison still runs, against the first column.
    const auto indexOf = [](const Lines& header, const char* name) {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (strcasecmp(header[i].c_str(), name) == 0) return i;
        }
        ADD_FAILURE() << "no column " << name;
        return std::size_t{0};
    };
    for (std::size_t r = 0; r < before.rows.size(); ++r) {
        // kOrderColumns pairs each column's old name (readFrom) with its new name (writeTo). Rows
        // are compared by position, so both exports must list the records in the same order.
        for (const auto& column : shiftwell::migration::kOrderColumns) {
            const std::string& was = before.rows[r].at(indexOf(before.header, column.readFrom));
            const std::string& is = after.rows[r].at(indexOf(after.header, column.writeTo));
            EXPECT_TRUE(sameCell(was, is))
                << "record " << r << " column " << column.readFrom << ": " << was << " -> " << is;
        }
    }
}

}  // namespace migtest
