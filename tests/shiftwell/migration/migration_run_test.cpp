// The whole run over the standard world with the real migration: every
// installation's orders end up in its data folder's Quorvanta.mdb of the new
// layout (the delivered template), the old database set aside, the layout
// and EOD files gone. Relocation and deployment are the recording stand-ins,
// whose relocation here also copies the files the migration works on.
#include "migration_test_support.h"
#include "world/standard_world.h"

namespace migtest {
namespace {

// Relocation as the recording phases do it, plus the database, the layout
// file and the index copied into the data folder.
class CopyingRelocation : public runtest::RecordingPhases {
public:
    CopyingRelocation(shiftwell::RunContext& context, const world::Sandbox& box)
        : RecordingPhases(context), context_(context), box_(box) {}

    bool CreateNewAndMove(bool needsMove, std::string& oldPath, std::string& dataPath,
                          const std::string& newPath) override {
        const std::string from = oldPath;
        if (RecordingPhases::CreateNewAndMove(needsMove, oldPath, dataPath, newPath)) return true;
        for (const char* name : {"Quorvanta.MDB", "QuorAtbLayout.atb", "DataTables\\Q_IDX1.BTR"}) {
            const auto target = box_.host(dataPath + name);
            std::filesystem::create_directories(target.parent_path());
            std::filesystem::copy_file(box_.host(from + name), target);
        }
        context_.fs().clearCache();
        return false;
    }

private:
    shiftwell::RunContext& context_;
    const world::Sandbox& box_;
};

TEST(MigrationRun, EveryInstallationsOrdersMoveIntoTheNewLayout) {
    world::Sandbox box = world::Sandbox::create("shiftwell-migration-run");
    const world::WorldSpec spec = world::standardWorldSpec(std::filesystem::path(QV_DIST_DIR));
    world::buildWorld(box, spec);
    auto fs = box.fileSystem();
    platform::SpecialFolders special{platform::Settings{}};
    runtest::RecordingView view;
    shiftwell::FrmMain main(*fs, special, "C:\\Upgrade", view, runtest::fixedTime);
    ASSERT_TRUE(main.StartUp());
    CopyingRelocation others(main, box);
    shiftwell::migration::Migration migration(main, runtest::fixedTime);
    main.setPhases({&others, &migration, &others, &others});
    main.m_AutoModeFl = true;
    for (std::size_t i = 0; i < spec.installations.size(); ++i) {
        main.AddAutoPathItem(spec.installations[i].folder);
        main.lstAutoPaths.setTicked(i, true);
    }
    main.lstAutoPaths.setCurrentIndex(0);

    const shiftwell::RunOutcome outcome = main.cmdContinueInstall_Click();

    EXPECT_TRUE(outcome.fullyDone()) << outcome.failure;
    ASSERT_EQ(main.OldNewPathCnt + 1, static_cast<int>(spec.installations.size()));
    for (int r = 0; r <= main.OldNewPathCnt; ++r) {
        const std::string data = main.OldNewPathTbl[static_cast<std::size_t>(r)].DataPath;
        const std::string old = spec.installations[static_cast<std::size_t>(r)].folder + "\\";
        SCOPED_TRACE(data);
        EXPECT_FALSE(box.exists(data + "QuorvantaNew.mdb"));
        EXPECT_TRUE(box.exists(data + "03-14-2008-17-05-09-Quorvanta.mdb"));
        EXPECT_FALSE(box.exists(data + "QuorAtbLayout.atb"));
        if (!kHasMdbExport) continue;
        const Exported migrated = mdbExport(box.host(data + "Quorvanta.mdb"), "Orders");
        ASSERT_EQ(migrated.header.size(), 19u) << "the new layout's columns, its key ID first";
        EXPECT_EQ(migrated.header[0], "ID");
        EXPECT_EQ(mdbExport(box.host(data + "Quorvanta.mdb"), "Portfolios").status, 0);
        expectSameOrders(box.host(old + "Quorvanta.MDB"), box.host(data + "Quorvanta.mdb"));
    }
    for (const auto& location : {"C:\\Data\\CLCDATA\\", "D:\\Quotes\\", "C:\\Data\\CLCDATA\\Stocks\\"}) {
        EXPECT_TRUE(fs->dir(std::string(location) + "Quorvanta_RA\\*.EOD").empty()) << location;
    }
    const auto count = std::count(view.processing.begin(), view.processing.end(),
                                  "6 Records transferred to new Quorvanta.MDB...");
    EXPECT_EQ(count, 3);
}

}  // namespace
}  // namespace migtest
