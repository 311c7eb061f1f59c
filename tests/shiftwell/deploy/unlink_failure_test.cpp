// A removal whose unlink fails: the old name stays, still a second name of
// the file's new place, and the removal says so as it says a file was kept
// back (processing list, log, change report, and the run's problems). Such a
// failure once went unreported.
#include <cerrno>
#include <unistd.h>

#include "relocation_test_support.h"
#include "shiftwell/deploy/tree_removal.h"

namespace {

using Lines = std::vector<std::string>;

class UnlinkFailure : public reltest::PhaseSandbox {};

TEST_F(UnlinkFailure, IsReportedAsAFileKept) {
    shiftwell::TreeRemoval removal(*context, ledger, [](const std::string& host) {
        if (host.ends_with("/busy.txt")) return EBUSY;
        return ::unlink(host.c_str()) == 0 ? 0 : errno;
    });
    for (const char* name : {"D:\\T\\busy.txt", "D:\\T\\gone.txt"}) {
        box.writeFile(name, "content");
        ledger.recordVerified(name);
    }
    context->record().start();

    removal.RemoveFolderTree("D:\\T", true);

    const std::string line = "Kept (not removed): D:\\T\\busy.txt (Device or resource busy)";
    EXPECT_TRUE(box.exists("D:\\T\\busy.txt"));
    EXPECT_FALSE(box.exists("D:\\T\\gone.txt"));
    EXPECT_EQ(view.processing, Lines{line});
    EXPECT_EQ(lines("C:\\Upgrade\\QuorvantaUpgrade.Log").back(), line);
    EXPECT_EQ(context->ChangeList, Lines{line});
    ASSERT_EQ(context->record().problems().size(), 1u);
    EXPECT_EQ(context->record().problems()[0].text, line);
    ASSERT_EQ(context->record().sharedKeptBack().size(), 1u);
    EXPECT_EQ(context->record().sharedKeptBack()[0].reason, "it could not be removed: Device or resource busy");
}

}  // namespace
