/*
 * Builds a fresh FrmMain rooted at C:\Upgrade with the test signing keys and the fixed clock, a
 * FolderList over the sandbox file system and a WindowCore over both, then runs Form_Load. Tests
 * call load() again to stand for a new start of the program. install() writes the three markers of
 * an installation, searchDrive() chooses a drive and then runs the auto search, and the two list
 * readers copy each list's rows in order.
 */
#include "window_core_fixture.h"

#include "download_test_support.h"

namespace discoverytest {

shiftwell::WindowCore& WindowCoreTest::load() {
    main.reset();
    window.reset();
    special = std::make_unique<platform::SpecialFolders>(platform::Settings{});
    main = std::make_unique<shiftwell::FrmMain>(*fs, *special, "C:\\Upgrade", view,
                                                runtest::fixedTime);
    main->setSigningKeys(downloadtest::testKeyText());
    dir1 = std::make_unique<shiftwell::FolderList>(*fs);
    window = std::make_unique<shiftwell::WindowCore>(*main, windowView, *dir1);
    window->setEventPacing(std::chrono::nanoseconds(0));
    // EXPECT rather than ASSERT, so that load() can still return the window: a failed Form_Load is
    // recorded and the test goes on.
    EXPECT_TRUE(window->Form_Load("Shiftwell"));
    return *window;
}

void WindowCoreTest::install(const std::string& folder) const {
    box.writeFile(folder + "\\Quorvanta.Exe", "MZ old program");
    box.writeFile(folder + "\\Quorvanta.MDB", "old database");
    box.makeFolder(folder + "\\DataTables");
}

void WindowCoreTest::searchDrive(char drive) {
    // The drive is chosen first because the auto search covers the drive that is selected at the
    // moment it starts.
    window->Drive1_Change(drive);
    window->cmdStartAuto_Click();
}

std::vector<std::string> WindowCoreTest::autoPaths() const {
    std::vector<std::string> out;
    // Rows are copied in list order, so comparisons against Lines also check the order in which
    // paths were added.
    for (std::size_t i = 0; i < main->lstAutoPaths.count(); ++i) out.push_back(main->lstAutoPaths.text(i));
    return out;
}

std::vector<std::string> WindowCoreTest::destinations() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < main->lstDestination.count(); ++i) out.push_back(main->lstDestination.text(i));
    return out;
}

}  // namespace discoverytest
