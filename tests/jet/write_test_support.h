// Helpers of the writing tests: scratch folders, running commands, and the
// two independent readers (mdbtools' mdb-export and the npm package
// mdb-reader) as oracles that print a table in the canonical CSV form.
#pragma once

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <utility>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "first_difference.h"
#include "test_support/program_run.h"
#include "test_support/temp_folder.h"

namespace jet_write_test {

using jet_test::firstDifference;

using testsupport::shellQuoted;
using Output = testsupport::ProgramResult;
using testsupport::runShell;

inline Output jettool(const std::string& arguments) { return runShell(shellQuoted(JETTOOL_PATH) + " " + arguments); }

#ifndef _WIN32
// The canonical CSV of a table as mdbtools prints it.
inline Output mdbExport(const std::string& file, const std::string& table) {
    return runShell("mdb-export -e -b hex -D '%Y-%m-%d %H:%M:%S' -T '%Y-%m-%d %H:%M:%S' " +
                    shellQuoted(file) + " " + shellQuoted(table));
}

inline Output mdbTables(const std::string& file) { return runShell("mdb-tables -1 " + shellQuoted(file)); }

// The canonical CSV of a table (or, without a table, the user tables) as
// mdb-reader gives it.
inline Output mdbReader(const std::string& file, const std::string& table = "") {
    return runShell("MDB_READER_MODULES=" + shellQuoted(MDB_READER_MODULES) + " node " +
                    shellQuoted(MDB_READER_SCRIPT) + " " + shellQuoted(file) +
                    (table.empty() ? "" : " " + shellQuoted(table)));
}
#else
// On Windows the two independent readers (Linux programs) are not there:
// what the Windows build wrote is read back by jettool, the reader the
// Linux build checks against both of them on the same cases.
inline Output mdbExport(const std::string& file, const std::string& table) {
    return jettool("export " + shellQuoted(file) + " " + shellQuoted(table));
}

inline Output mdbTables(const std::string& file) { return jettool("tables " + shellQuoted(file)); }

inline Output mdbReader(const std::string& file, const std::string& table = "") {
    return table.empty() ? mdbTables(file) : mdbExport(file, table);
}
#endif

inline Output jetExport(const std::string& file, const std::string& table) {
    return jettool("export " + shellQuoted(file) + " " + shellQuoted(table));
}

// The table as the three readers (jettool export, mdb-export, mdb-reader)
// print it must be expected; each reader that differs is named with the
// first line where it does.
inline void expectAllReaders(const std::string& db, const std::string& table, const std::string& header_and_rows) {
    const std::pair<const char*, Output> readers[] = {
        {"jettool export", jetExport(db, table)},
        {"mdb-export", mdbExport(db, table)},
        {"mdb-reader", mdbReader(db, table)},
    };
    for (const auto& [name, printed] : readers) {
        EXPECT_EQ(printed.status, 0) << name << ": " << printed.err;
        EXPECT_EQ(firstDifference(header_and_rows, printed.out), "") << name;
    }
}

// The rows of a printed table without its header line, sorted: for
// comparing readers that list rows in different orders.
inline std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Both independent readers read exactly these rows of the table, in any
// order (lines as they print them, without the header).
inline void expectReadersReadRows(const std::string& db, const std::string& table, std::vector<std::string> rows) {
    std::sort(rows.begin(), rows.end());
    const std::pair<const char*, Output> readers[] = {
        {"mdb-export", mdbExport(db, table)},
        {"mdb-reader", mdbReader(db, table)},
    };
    for (const auto& [name, printed] : readers) {
        EXPECT_EQ(printed.status, 0) << name << ": " << printed.err;
        EXPECT_EQ(sortedLines(printed.out), rows) << name;
    }
}

// A fresh folder under the system's temporary folder, removed at the end.
class ScratchDir : public testsupport::TempFolder {
public:
    // `purpose` names what the folder is for, as the test reads.
    explicit ScratchDir(const std::string& /*purpose*/) {}
    std::string file(const std::string& name) const { return (path() / name).string(); }
};

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string samplePath(const std::string& name) {
    return (std::filesystem::path(JET_SAMPLES_DIR) / name).string();
}

// A copy of a corpus file in the scratch folder (the corpus is never written).
inline std::string copySample(const ScratchDir& dir, const std::string& name) {
    std::string target = dir.file(name);
    std::filesystem::copy_file(samplePath(name), target,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(target, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    return target;
}

}  // namespace jet_write_test
