// A sandbox machine for the migration's tests: Shiftwell's folder C:\Upgrade
// with the new-layout template, an installation's data folder D:\Q\ as
// m_InstPath, a RunContext that records what it is shown, and the Migration
// under test. Databases are made with our engine and read back both with it
// and with mdbtools' mdb-export.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/special_folders.h"
#include "run_test_support.h"
#include "shiftwell/migration/migration.h"
#include "shiftwell/run/run_context.h"
#include "world/orders_database.h"
#include "world/sandbox.h"

namespace migtest {

using Lines = std::vector<std::string>;

inline constexpr char kInstPath[] = "D:\\Q\\";
inline constexpr char kOldDb[] = "D:\\Q\\Quorvanta.mdb";
inline constexpr char kNewDb[] = "D:\\Q\\QuorvantaNew.mdb";
inline constexpr char kTemplate[] = "C:\\Upgrade\\QuorvantaNew.mdb";

class MigrationSandbox : public ::testing::Test {
protected:
    MigrationSandbox();

    // An old-layout Quorvanta.mdb in D:\Q\ with these orders (and no accounts).
    void writeOldOrders(const std::vector<world::Record>& orders);
    // Any database at a Windows path of the sandbox.
    void writeDatabase(const std::string& winPath, const jet::DatabaseSchema& schema,
                       const std::vector<world::TableRecords>& tables);
    // The template put in place, as validateMDB leaves it.
    void placeTemplate();

    // The records of a table as our engine reads them, every column by name.
    std::vector<world::Record> readTable(const std::string& winPath, const std::string& table);
    // The lines written to the installation's upgrade log, without headers.
    Lines installationLog() const;
    std::vector<std::uint8_t> bytes(const std::string& winPath) const;

    world::Sandbox box;
    std::unique_ptr<platform::FileSystem> fs;
    runtest::RecordingView view;
    platform::SpecialFolders special{platform::Settings{}};
    std::unique_ptr<shiftwell::RunContext> context;
    std::unique_ptr<shiftwell::migration::Migration> migration;
};

// Three orders of the old layout: a midnight date, a time of day, and none.
std::vector<world::Record> threeOrders();

// mdb-export, the independent reader, is a Linux program: under Wine it
// starts, but neither its output nor its exit status comes back. The checks
// through it run over Linux only.
#ifdef _WIN32
inline constexpr bool kHasMdbExport = false;
#else
inline constexpr bool kHasMdbExport = true;
#endif

// A table exported by mdb-export (dates as yyyy-mm-dd hh:mm:ss).
struct Exported {
    int status = -1;
    Lines header;
    std::vector<Lines> rows;
};
Exported mdbExport(const std::filesystem::path& file, const std::string& table);

// Checks with mdb-export that the new table holds the old table's records,
// the sixteen order columns compared cell by cell (numbers as numbers).
void expectSameOrders(const std::filesystem::path& oldFile, const std::filesystem::path& newFile);

}  // namespace migtest
