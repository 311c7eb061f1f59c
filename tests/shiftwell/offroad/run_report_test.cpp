// The report for tools (--report FILE) on the main road and where the run
// never began: checked against its schema and against what the run did.
#include <string>

#include "offroad_fixture.h"
#include "world/orders_database.h"

namespace offroad {
namespace {

// A moved installation: its old folder removed, its program folder stripped.
const Lines kEveryPhase = {"CreateNewAndMove", "RemoveFolderTree", "RemoveFolderTree", "validateMDB",
                           "TransferRecords",  "ReNameMDB",        "DeleteAtbLayout",
                           "DeleteEODFiles",   "CopyQuorvantaToFolder", "AddNewSigSizFiles",
                           "CopyDirscoutToFolder", "UnZipCHM_Help"};

// The two paths are expected back in the order given: the moved installation first, then the one
// already in Program Files, which keeps its folder and does not move.
TEST_F(OffRoad, TheReportOfAWholeRunNamesEveryInstallationAndPhase) {
    build();
    const auto r = upgrade({"--path", "D:\\Trading\\Stocks", "--path", "C:\\Program Files\\Quorvanta"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json report = checkedReport(r);

    EXPECT_EQ(report.at("outcome"), "done");
    EXPECT_EQ(report.at("end"), "Completed");
    ASSERT_EQ(report.at("installations").size(), 2u);
    const auto& moved = report.at("installations")[0];
    EXPECT_EQ(moved.at("source"), "D:\\Trading\\Stocks");
    EXPECT_EQ(moved.at("programFolder"), "C:\\Program Files\\Quorvanta-01-Stocks");
    EXPECT_EQ(moved.at("dataFolder"), documents() + "\\Quorvanta-01-Stocks");
    EXPECT_TRUE(moved.at("movesToProgramFiles"));
    EXPECT_TRUE(moved.at("upgraded"));
    // Phase names are gathered in report order and compared whole with kEveryPhase, so a phase
    // missing, added or reordered fails here, as does any phase whose result is not done.
    Lines phases;
    for (const auto& p : moved.at("phases")) {
        phases.push_back(p.at("name"));
        EXPECT_EQ(p.at("result"), "done") << p.at("name");
    }
    EXPECT_EQ(phases, kEveryPhase);
    // The first installation's transfer count is checked against world::worldOrders(1), and the
    // second's against world::worldOrders(2) below.
    EXPECT_EQ(moved.at("recordsTransferred"), world::worldOrders(1).size());
    EXPECT_TRUE(moved.at("database").at("migrated"));
    // The kept database's name has a variable prefix, so only the folder it lies in and its ending
    // are checked, and then that the file is really there.
    const std::string keptAt = moved.at("database").at("oldDatabaseKeptAt");
    EXPECT_TRUE(keptAt.starts_with(documents() + "\\Quorvanta-01-Stocks\\")) << keptAt;
    EXPECT_TRUE(keptAt.ends_with("-Quorvanta.mdb")) << keptAt;
    EXPECT_TRUE(box.exists(keptAt));
    EXPECT_TRUE(moved.at("keptBack").empty());

    const auto& inPlace = report.at("installations")[1];
    EXPECT_EQ(inPlace.at("source"), "C:\\Program Files\\Quorvanta");
    EXPECT_EQ(inPlace.at("programFolder"), "C:\\Program Files\\Quorvanta");
    EXPECT_EQ(inPlace.at("dataFolder"), documents() + "\\Quorvanta");
    EXPECT_FALSE(inPlace.at("movesToProgramFiles"));
    EXPECT_EQ(inPlace.at("recordsTransferred"), world::worldOrders(2).size());

    // Shared data has a single entry for the whole run rather than one per installation.
    EXPECT_EQ(report.at("sharedData").at("phases"),
              nlohmann::json::parse(R"([{"name": "SharedDataFolders", "result": "done"}])"));
    // The change report as the run printed it.
    const std::string heading = "Below is a list of the folders and files that have been changed.\n";
    // The change list is read as the rest of standard output after the heading, so it must be the
    // last thing printed, one entry per line.
    std::string printed = r.out.substr(r.out.find(heading) + heading.size());
    Lines changes;
    for (const auto& entry : report.at("changeReport")) changes.push_back(entry);
    std::string joined;
    for (const std::string& entry : changes) joined += entry + "\n";
    EXPECT_EQ(printed, joined);
    // Without this, an empty report list and an empty printed list would still match.
    EXPECT_FALSE(changes.empty());
}

// A run that stops before it begins (a folder refused) still leaves a report.
TEST_F(OffRoad, ARunThatNeverBeganReportsSo) {
    build();
    // D:\Trading is the folder above the built installation at D:\Trading\Stocks, so no
    // installation is ever started.
    const auto r = upgrade({"--path", "D:\\Trading"});
    ASSERT_EQ(r.status, 1) << r.err;
    const nlohmann::json report = checkedReport(r);
    EXPECT_EQ(report.at("outcome"), "stopped");
    EXPECT_EQ(report.at("end"), "NotStarted");
    EXPECT_TRUE(report.at("installations").empty());
}

}  // namespace
}  // namespace offroad
