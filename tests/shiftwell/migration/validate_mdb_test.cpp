// validateMDB: the template's copy into the installation, and its messages
// (message boxes only, never the list or the log).
#include <functional>

#include "migration_test_support.h"

namespace migtest {
namespace {

using ValidateMdb = MigrationSandbox;

// Success is a false return from validateMDB: a file already at kNewDb is overwritten byte for
// byte with the template, and nothing is shown, listed or logged.
TEST_F(ValidateMdb, ReplacesAnEarlierCopyWithTheTemplate) {
    box.writeFile(kNewDb, "a database left by an earlier run");

    EXPECT_FALSE(migration->validateMDB());

    EXPECT_EQ(bytes(kNewDb), bytes(kTemplate));
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_TRUE(view.processing.empty());
    EXPECT_TRUE(installationLog().empty());
}

// The template is removed from its usual place, so the copy can only come from m_AppPath, which
// already ends in a backslash.
TEST_F(ValidateMdb, CopiesWithOneBackslashBetweenFolderAndName) {
    box.makeFolder("C:\\Up");
    std::filesystem::copy_file(box.host(kTemplate), box.host("C:\\Up\\QuorvantaNew.mdb"));
    context->m_AppPath = "C:\\Up\\";
    std::filesystem::remove(box.host(kTemplate));

    EXPECT_FALSE(migration->validateMDB());

    EXPECT_EQ(bytes(kNewDb), bytes("C:\\Up\\QuorvantaNew.mdb"));
}

TEST_F(ValidateMdb, FailuresShowOneMessageBoxEach) {
    // skip is the value validateMDB is expected to return: false for the first two cases, true for
    // the missing folder and the open database.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool skip;
        std::string box;
    };
    const Case cases[] = {
        {"no destination", [&] { context->m_InstPath.clear(); }, false,
         "QuorvantaUpgrade: validateMDB error. No destination path..."},
        {"template missing", [&] { std::filesystem::remove(box.host(kTemplate)); }, false,
         "QuorvantaUpgrade: validateMDB error: C:\\Upgrade\\QuorvantaNew.mdb can not be found to "
         "copy."},
        {"installation folder missing", [&] { context->m_InstPath = "D:\\Gone\\"; }, true,
         "QuorvantaUpgrade: Source: C:\\Upgrade\\QuorvantaNew.mdb Destination: "
         "D:\\Gone\\QuorvantaNew.mdb  validateMDB error: 76"},
        {"new database held open", [&] { ASSERT_FALSE(migration->dbOpenNew()); }, true,
         "QuorvantaUpgrade: validateMDB error: 70"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same state: connections are closed so that a database opened
        // by an earlier case's arrange is released, and the path, template and recorded output are
        // restored.
        migration->CloseConnections();
        context->m_InstPath = kInstPath;
        placeTemplate();
        view.boxes.clear();
        view.processing.clear();
        c.arrange();

        EXPECT_EQ(migration->validateMDB(), c.skip);

        EXPECT_EQ(view.boxes, Lines{c.box});
        EXPECT_TRUE(view.processing.empty());
        EXPECT_TRUE(installationLog().empty());
        // A case that removed the template gets one back from the installation's copy.
        if (!box.exists(kTemplate)) {
            std::filesystem::copy_file(box.host(kNewDb), box.host(kTemplate));
        }
    }
}

}  // namespace
}  // namespace migtest
