// dbOpen, dbOpenNew and GetDbTables: the connection strings, which lines a
// failed open adds where, and the old database's table list.
#include "layouts/quorvanta_layouts.h"
#include "migration_test_support.h"
#include "shiftwell/migration/connection_strings.h"
#include "test_support/file_size_limit.h"

namespace migtest {
namespace {

using shiftwell::migration::dataSourceOf;
using shiftwell::migration::newDatabaseConnectionString;
using shiftwell::migration::oldDatabaseConnectionString;

TEST(ConnectionStrings, CarryTheInstallationFolderWithItsOwnBackslashBeforeTheSecond) {
    EXPECT_EQ(oldDatabaseConnectionString("C:\\Inst\\"),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Inst\\\\Quorvanta.mdb;"
              "Persist Security Info=False;Jet OLEDB:Database Locking Mode=0");
    EXPECT_EQ(newDatabaseConnectionString("C:\\Inst\\"),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Inst\\\\QuorvantaNew.mdb;"
              "Persist Security Info=False;Jet OLEDB:Database Locking Mode=0");
    EXPECT_EQ(dataSourceOf(oldDatabaseConnectionString("C:\\Inst\\")), "C:\\Inst\\\\Quorvanta.mdb");
    EXPECT_EQ(dataSourceOf("provider=x; DATA SOURCE = D:\\a.mdb ;"), "D:\\a.mdb");
    EXPECT_EQ(dataSourceOf("Provider=Microsoft.Jet.OLEDB.4.0"), std::nullopt);
}

using Connections = MigrationSandbox;

TEST_F(Connections, BothOpenTheFilesTheirStringsName) {
    writeOldOrders({});
    placeTemplate();
    EXPECT_FALSE(migration->dbOpen());
    EXPECT_FALSE(migration->dbOpenNew());
    EXPECT_TRUE(migration->m_DbOpenFl);
    EXPECT_TRUE(migration->m_DbNewOpenFl);
    EXPECT_EQ(migration->cnDb().file(), "D:\\Q\\Quorvanta.mdb");
    EXPECT_EQ(migration->cnDbNew().file(), "D:\\Q\\QuorvantaNew.mdb");
    EXPECT_TRUE(view.processing.empty());
    migration->CloseConnections();
    EXPECT_FALSE(migration->m_DbOpenFl);
    EXPECT_FALSE(migration->m_DbNewOpenFl);
}

// Which database is missing or unreadable, and where its line goes: to the
// processing list and the log, for either database.
TEST_F(Connections, AFailedOpenAddsItsLineWhereItBelongs) {
    struct Case {
        const char* name;
        bool oldIsDatabase;   // else a text file, or missing when absent
        bool oldPresent;
        bool newPresent;
        bool openNew;
        Lines processing;
        Lines log;
    };
    const Case cases[] = {
        {"old missing", true, false, true, false, {"Error opening database. Err =-2147467259"},
         {"Error opening database. Err =-2147467259"}},
        {"old not a database", false, true, true, false,
         {"Error opening database. Err =-2147467259"}, {"Error opening database. Err =-2147467259"}},
        {"new missing", true, true, false, true,
         {"Error opening new database. Err =-2147467259"},
         {"Error opening new database. Err =-2147467259"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The installation log is closed before it goes (Windows removes no
        // open file), and each case starts a new one.
        context->CloseInstLog();
        std::filesystem::remove(box.host(kOldDb));
        std::filesystem::remove(box.host(kNewDb));
        std::filesystem::remove(box.host("D:\\Q\\QuorvantaUpgrade.Log"));
        if (c.oldPresent) {
            if (c.oldIsDatabase) {
                writeOldOrders({});
            } else {
                box.writeFile(kOldDb, "not a database at all");
            }
        }
        if (c.newPresent) placeTemplate();
        view.processing.clear();

        const bool failed = c.openNew ? migration->dbOpenNew() : migration->dbOpen();

        EXPECT_TRUE(failed);
        EXPECT_FALSE(c.openNew ? migration->m_DbNewOpenFl : migration->m_DbOpenFl);
        EXPECT_EQ(view.processing, c.processing);
        EXPECT_EQ(installationLog(), c.log);
    }
    EXPECT_FALSE(box.exists("D:\\Q\\QuorvantaNew.mdb.transfer")) << "no working copy is left";
}

// The new database's working copy stopped halfway by a real refused write
// (a file size limit, as a full disk stops it): the part made is removed,
// so it keeps none of the space that was short, and the template is as it was.
TEST_F(Connections, AWorkingCopyThatCannotBeMadeWholeIsRemoved) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit of the size of the files a process writes (RLIMIT_FSIZE)";
#else
    writeOldOrders({});
    placeTemplate();
    const std::vector<std::uint8_t> before = bytes(kNewDb);
    context->record().start();
    bool failed = false;
    {
        const testsupport::FileSizeLimit limit(before.size() / 2);
        failed = migration->dbOpenNew();
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(migration->m_DbNewOpenFl);
    EXPECT_EQ(view.processing, Lines{"Error opening new database. Err =-2147467259"});
    ASSERT_EQ(context->record().problems().size(), 1u);
    EXPECT_NE(context->record().problems()[0].text.find("Connection.Open: cannot make the working copy: "),
              std::string::npos)
        << context->record().problems()[0].text;
    EXPECT_FALSE(box.exists(std::string(kNewDb) + ".transfer")) << "no part of the working copy is left";
    EXPECT_EQ(bytes(kNewDb), before);

    EXPECT_FALSE(migration->dbOpenNew()) << "opens once the copy fits";
    migration->CloseConnections();
#endif
}

TEST_F(Connections, WithoutAnInstallationFolderBothFailSilently) {
    context->m_InstPath.clear();
    EXPECT_TRUE(migration->dbOpen());
    EXPECT_TRUE(migration->dbOpenNew());
    EXPECT_TRUE(view.processing.empty());
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(Connections, TheTableListHoldsTheUserTablesInCatalogOrder) {
    writeDatabase(kOldDb, layouts::oldLayoutSchema(), {});
    migration->GetDbTables();
    EXPECT_EQ(migration->DbTables, (Lines{"Orders", "Accounts"}));
    EXPECT_TRUE(migration->m_DbOpenFl) << "GetDbTables opened the database";
}

TEST_F(Connections, AnOpenConnectionIsNotOpenedAgain) {
    writeDatabase(kOldDb, layouts::oldLayoutSchema(), {});
    ASSERT_FALSE(migration->dbOpen());
    // Gone from its folder, the file is still read through the open connection.
    std::filesystem::remove(box.host(kOldDb));
    migration->GetDbTables();
    EXPECT_EQ(migration->DbTables, (Lines{"Orders", "Accounts"}));
    EXPECT_TRUE(view.processing.empty());
}

TEST_F(Connections, ADatabaseWithoutUserTablesListsOneEmptyName) {
    writeDatabase(kOldDb, jet::DatabaseSchema{}, {});
    migration->GetDbTables();
    EXPECT_EQ(migration->DbTables, (Lines{""}));
}

TEST_F(Connections, AMissingDatabaseLeavesTheListEmpty) {
    migration->GetDbTables();
    EXPECT_EQ(migration->DbTables, (Lines{""}));
    EXPECT_EQ(view.processing, (Lines{"Error opening database. Err =-2147467259"}));
}

}  // namespace
}  // namespace migtest
