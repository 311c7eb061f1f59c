// ReNameMDB: the old database set aside under its dated name, the new one
// given the old name, and the failures that stop the run.
#include "migration_test_support.h"

namespace migtest {
namespace {

using shiftwell::migration::setAsideName;
using ReNameMdb = MigrationSandbox;

// The dated name the fixed run time gives, written month-day-year-hour-minute-second before
// Quorvanta.mdb.
const char kSetAside[] = "D:\\Q\\03-14-2008-17-05-09-Quorvanta.mdb";
const char kSaving[] =
    "Saving existing .MDB file from Quorvanta.MDB to D:\\Q\\03-14-2008-17-05-09-Quorvanta.mdb";

TEST(SetAsideName, DateAndTimeWithLeadingZerosAndHyphens) {
    // tm_mon counts from 0 and tm_year from 1900, so 2 and 109 give March 2009. Every field is
    // padded to two digits, so 9:05:07 becomes 09-05-07.
    std::tm when{};
    when.tm_year = 2009 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 14;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 7;
    EXPECT_EQ(setAsideName(when), "03-14-2009-09-05-07-Quorvanta.mdb");
}

TEST_F(ReNameMdb, SetsTheOldDatabaseAsideAndNamesTheNewOneQuorvanta) {
    box.writeFile(kOldDb, "old");
    box.writeFile(kNewDb, "new");

    // False lets the run go on. The old content now sits under the dated name and the new content
    // under the old name.
    EXPECT_FALSE(migration->ReNameMDB());

    EXPECT_EQ(box.readFile(kSetAside), "old");
    EXPECT_EQ(box.readFile(kOldDb), "new");
    EXPECT_FALSE(box.exists(kNewDb));
    EXPECT_EQ(view.processing, Lines{kSaving});
    EXPECT_EQ(installationLog(), Lines{kSaving});
    EXPECT_TRUE(view.boxes.empty());
}

// The Saving line does not depend on the files. It appears even with neither database, and the
// missing files raise no box.
TEST_F(ReNameMdb, WritesItsLineEvenWithNeitherDatabase) {
    EXPECT_FALSE(migration->ReNameMDB());
    EXPECT_EQ(view.processing, Lines{kSaving});
    EXPECT_EQ(installationLog(), Lines{kSaving});
}

// A run stopped between the two renames, or after both, is finished by
// running ReNameMDB again: the migrated database ends under the old name
// and no database is set aside twice.
TEST_F(ReNameMdb, RunAgainAfterAStopFinishesWithoutSettingAsideTwice) {
    struct Case {
        const char* name;
        Lines filesBefore;  // the state the stop left: old name, new name
        std::string oldName;
        bool newLeft;
    };
    // Each case starts with the set-aside file already present. ReNameMDB must leave it as it is,
    // and only the first case still has QuorvantaNew.mdb to move into place.
    const Case cases[] = {
        {"stopped between the renames", {"", "new"}, "new", false},
        {"stopped after both", {"new", ""}, "new", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both names are cleared first so each case begins with only its own files. Removing a
        // missing file does nothing.
        std::filesystem::remove(box.host(kOldDb));
        std::filesystem::remove(box.host(kNewDb));
        box.writeFile(kSetAside, "old");
        if (!c.filesBefore[0].empty()) box.writeFile(kOldDb, c.filesBefore[0]);
        if (!c.filesBefore[1].empty()) box.writeFile(kNewDb, c.filesBefore[1]);

        EXPECT_FALSE(migration->ReNameMDB());

        EXPECT_EQ(box.readFile(kOldDb), c.oldName);
        EXPECT_EQ(box.exists(kNewDb), c.newLeft);
        EXPECT_EQ(box.readFile(kSetAside), "old");
        EXPECT_TRUE(view.boxes.empty());
    }
}

TEST_F(ReNameMdb, FailuresShowTheErrorNumberAndStopTheRun) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool failed;
        Lines boxes;
    };
    // A missing destination shows a box but returns False. The other two cases return True, which
    // stops the run.
    const Case cases[] = {
        {"no destination", [&] { context->m_InstPath.clear(); }, false,
         {"QuorvantaUpgrade: ReNameMDB error. No destination path..."}},
        {"set-aside name taken", [&] { box.writeFile(kSetAside, "earlier"); }, true,
         {"QuorvantaUpgrade: ReNameMDB error: 58"}},
        {"old database still open", [&] { ASSERT_FALSE(migration->dbOpen()); }, true,
         {"QuorvantaUpgrade: ReNameMDB error: 75"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes whatever the previous case opened, then restores the m_InstPath that the first
        // case cleared.
        migration->CloseConnections();
        context->m_InstPath = kInstPath;
        std::filesystem::remove(box.host(kSetAside));
        writeOldOrders({});
        placeTemplate();
        view.boxes.clear();
        c.arrange();

        EXPECT_EQ(migration->ReNameMDB(), c.failed);

        EXPECT_EQ(view.boxes, c.boxes);
        // In every case both databases keep their names; no failure moves either file.
        EXPECT_TRUE(box.exists(kOldDb)) << "the old database keeps its name";
        EXPECT_TRUE(box.exists(kNewDb));
    }
}

}  // namespace
}  // namespace migtest
