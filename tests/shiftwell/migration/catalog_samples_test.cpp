// GetDbTables and the transfer over the Access-made sample databases of
// tests/data/jet-samples: system tables, views and user tables as Access
// wrote them, and old databases without any orders table.
#include <filesystem>

#include "jet/database.h"
#include "migration_test_support.h"
#include "test_support/copy_replacing.h"

namespace migtest {
namespace {

std::filesystem::path sample(const std::string& name) {
    return std::filesystem::path(JET_SAMPLES_DIR) / name;
}

class CatalogSamples : public MigrationSandbox {
protected:
    void useAsOldDatabase(const std::string& name) {
        migration->CloseConnections();
        testsupport::copyReplacing(sample(name), box.host(kOldDb));
    }
};

TEST_F(CatalogSamples, ListOnlyTheUserTablesInCatalogOrder) {
    struct Case {
        const char* file;
        Lines tables;
    };
    const Case cases[] = {
        {"empty.mdb", {""}},  // system tables only
        {"empty2003.mdb", {""}},
        {"testV1997.mdb", {"Table1", "Table2", "Table3", "Table4"}},
        {"testV2000.mdb", {"Table1", "Table2", "Table3", "Table4"}},
        {"test2V2003.mdb", {"MSP_PROJECTS"}},
        {"delTestV2000.mdb", {"Table"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        useAsOldDatabase(c.file);
        migration->GetDbTables();
        EXPECT_EQ(migration->DbTables, c.tables);
    }
}

// Every sample: exactly the catalog's "TABLE" entries; views, links and
// system tables never.
TEST_F(CatalogSamples, NoViewOrSystemTableIsEverListed) {
    int views = 0;
    for (const auto& entry : std::filesystem::directory_iterator(JET_SAMPLES_DIR)) {
        if (entry.path().extension() != ".mdb") continue;
        SCOPED_TRACE(entry.path().filename().string());
        auto database = jet::Database::open(entry.path().string());
        ASSERT_TRUE(database.ok());
        auto catalog = (*database)->catalog();
        ASSERT_TRUE(catalog.ok());
        Lines expected;
        for (const auto& object : *catalog) {
            if (object.adoxType == "TABLE") expected.push_back(object.name);
            if (object.adoxType == "VIEW") ++views;
        }
        if (expected.empty()) expected.emplace_back();
        useAsOldDatabase(entry.path().filename().string());
        migration->GetDbTables();
        EXPECT_EQ(migration->DbTables, expected);
    }
    std::cout << views << " views among the samples\n";
}

// An old database without an orders table: both phases do nothing, the
// connections close, and the new database keeps the template's content.
TEST_F(CatalogSamples, AnOldDatabaseWithoutOrdersLeavesTheTemplateAsItWas) {
    useAsOldDatabase("testV2000.mdb");
    placeTemplate();
    const auto oldBytes = bytes(kOldDb);

    EXPECT_FALSE(migration->TransferRecords());

    EXPECT_EQ(view.processing, (Lines{"Transfering Records to new database format."}));
    EXPECT_FALSE(migration->m_DbOpenFl);
    EXPECT_FALSE(migration->m_DbNewOpenFl);
    EXPECT_TRUE(readTable(kNewDb, "Orders").empty());
    EXPECT_EQ(bytes(kOldDb), oldBytes);
}

}  // namespace
}  // namespace migtest
