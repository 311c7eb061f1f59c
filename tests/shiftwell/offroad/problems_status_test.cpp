// A run that reaches its end with problems says so: exit status 4 and, last
// on standard error, every problem it met. Each case breaks one thing that
// the run passes over and goes on: it once ended with status 0.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "offroad_fixture.h"

namespace offroad {
namespace {

struct Case {
    const char* name;
    std::function<void(const world::Sandbox&)> damage;
    std::string problem;  // the line expected among the problems listed
};

class ProblemsAtTheEnd : public OffRoad, public ::testing::WithParamInterface<Case> {};

const std::string kStocks = "D:\\Trading\\Stocks";

TEST_P(ProblemsAtTheEnd, ExitWithFourAndListThem) {
    build();
    GetParam().damage(box);

    const auto r = upgrade({"--path", kStocks});

    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_TRUE(has(r.err, "shiftwell: the run reached its end with problems:\n")) << r.err;
    const Lines problems = problemLines(r.err);
    EXPECT_NE(std::find(problems.begin(), problems.end(), GetParam().problem), problems.end())
        << GetParam().problem << "\n--- in ---\n" << r.err;
    const nlohmann::json report = checkedReport(r);
    EXPECT_EQ(report.at("outcome"), "problems");
    const auto& stocks = report.at("installations")[0];
    const bool sharedProblem = GetParam().problem.starts_with("Shared data: ");
    EXPECT_EQ(stocks.at("upgraded"), sharedProblem) << stocks.dump();
    EXPECT_EQ(report.at("sharedData").at("problems").empty(), !sharedProblem);
}

std::string docs() { return world::defaultDocumentsFolder(); }

void readOnly(const world::Sandbox& box, const std::string& file) {
    std::filesystem::permissions(box.host(file), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, ProblemsAtTheEnd,
    ::testing::Values(
        Case{"DirscoutMissing",
             [](const world::Sandbox& box) { std::filesystem::remove(box.host("C:\\Upgrade\\Dirscout.Exe")); },
             kStocks + ": CopyDirscoutToFolder: The file Dirscout.Exe is missing from the folder C:\\Upgrade. Copy to "
                       "the folder and try again."},
        Case{"HelpArchiveMissing",
             [](const world::Sandbox& box) { std::filesystem::remove(box.host("C:\\Upgrade\\HComb.Ifo")); },
             kStocks + ": UnZipCHM_Help: Did not find C:\\Upgrade\\HComb.Ifo"},
        Case{"FileKeptBack",
             [](const world::Sandbox& box) {
                 // A read-only file of the same name in the data folder: the
                 // copy cannot replace it, and the program folder keeps its own.
                 const std::string target = docs() + "\\Quorvanta-01-Stocks\\Notes.txt";
                 box.writeFile(target, "older notes\r\n");
                 readOnly(box, target);
             },
             kStocks + ": RemoveFolderTree: Kept (not copied): C:\\Program Files\\Quorvanta-01-Stocks\\Notes.txt"},
        Case{"SharedDataFails",
             [](const world::Sandbox& box) {
                 // A read-only file where a delivered data file goes.
                 const std::string target = docs() + "\\Data\\Rates\\Mm0.txt";
                 box.writeFile(target, "older rates\r\n");
                 readOnly(box, target);
             },
             "Shared data: SharedDataFolders: SharedDataFolders error: 75 (C:\\Upgrade\\Rates\\Mm0.txt)"},
        Case{"TemplateMissing",
             [](const world::Sandbox& box) { std::filesystem::remove(box.host("C:\\Upgrade\\QuorvantaNew.mdb")); },
             kStocks + ": validateMDB: validateMDB error: C:\\Upgrade\\QuorvantaNew.mdb can not be found to copy."},
        Case{"InstallationSkipped",
             [](const world::Sandbox& box) {
                 // A read-only file where the template goes: validation fails.
                 const std::string target = docs() + "\\Quorvanta-01-Stocks\\QuorvantaNew.mdb";
                 box.writeFile(target, "stale");
                 readOnly(box, target);
             },
             kStocks + ": This installation was skipped: the rest of its upgrade did not run."}),
    [](const auto& p) { return std::string(p.param.name); });

// A run without problems ends without the list, with status 0.
TEST_F(OffRoad, AClearRunListsNoProblems) {
    build();
    const auto r = upgrade({"--path", kStocks});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(has(r.err, "with problems")) << r.err;
    EXPECT_TRUE(checkedReport(r).at("problems").empty());
}

}  // namespace
}  // namespace offroad
