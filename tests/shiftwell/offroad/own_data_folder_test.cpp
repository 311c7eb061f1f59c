// An installation that lies where its data folder would be (documents\Stocks)
// and is upgraded in place: with no Program Files folder at all, or with the
// documents folder named as Program Files. Its files were once "copied" onto
// themselves, taken for checked copies and removed.
#include <string>

#include "offroad_fixture.h"

namespace offroad {
namespace {

struct Route {
    const char* name;
    std::string programFiles;  // the value of [paths] program_files
};

class OwnDataFolder : public OffRoad, public ::testing::WithParamInterface<Route> {};

TEST_P(OwnDataFolder, KeepsEveryDataFileAndUpgradesInPlace) {
    const std::string inst = documents() + "\\Stocks";
    build({{inst, {"C:\\Data\\CLCDATA\\"}, true, true}});
    const std::string programFiles = GetParam().programFiles == "documents" ? documents() : "";
    settings("[paths]\nprogram_files=" + programFiles + "\n");
    const std::string notes = box.readFile(inst + "\\Notes.txt");

    const auto r = upgrade({"--path", inst});

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(box.readFile(inst + "\\Notes.txt"), notes);
    EXPECT_TRUE(box.exists(inst + "\\Rules\\MyRule.sig"));
    EXPECT_TRUE(box.exists(inst + "\\Rules\\Sizing\\Half.siz"));
    EXPECT_TRUE(box.exists(inst + "\\DataTables\\Q_IDX1.BTR"));
    EXPECT_TRUE(box.exists(inst + "\\Quorvanta.mdb")) << "the migrated database";
    EXPECT_EQ(box.readFile(inst + "\\Quorvanta.Exe"), newProgramContent());
    EXPECT_TRUE(box.exists(inst + "\\Help\\Quorvanta_Help.chm"));
    EXPECT_FALSE(box.exists(inst + "\\Rules.GBL")) << "the operator agreed to lose *.GBL files";
    EXPECT_TRUE(has(r.out, "The data folder is the installation's own folder; its files stay in place: " +
                               inst + "\n")) << r.out;
    EXPECT_TRUE(has(r.out, "Upgrading " + inst + " in place: it is its own data folder.\n")) << r.out;
    EXPECT_FALSE(has(r.out, "Kept (not copied): ")) << r.out;
    EXPECT_FALSE(has(r.out, "Copying: " + inst + "\\Notes.txt")) << r.out;
    const nlohmann::json report = checkedReport(r);
    const auto& installation = report.at("installations")[0];
    EXPECT_TRUE(installation.at("upgraded"));
    EXPECT_EQ(installation.at("programFolder"), inst);
    EXPECT_EQ(installation.at("dataFolder"), inst);
    EXPECT_TRUE(installation.at("keptBack").empty());
}

INSTANTIATE_TEST_SUITE_P(Settings, OwnDataFolder,
                         ::testing::Values(Route{"NoProgramFilesFolder", ""},
                                           Route{"ProgramFilesIsTheDocumentsFolder", "documents"}),
                         [](const auto& p) { return std::string(p.param.name); });

// With the documents folder as Program Files, a relocated installation's new
// program folder is its data folder too: its data files are not stripped.
TEST_F(OffRoad, ARelocatedInstallationWhoseProgramFolderIsItsDataFolderKeepsItsData) {
    build({{"D:\\Trading\\Stocks", {"C:\\Data\\CLCDATA\\"}, true, true}});
    settings("[paths]\nprogram_files=" + documents() + "\n");

    const auto r = upgrade({"--path", "D:\\Trading\\Stocks"});

    EXPECT_EQ(r.status, 0) << r.err;
    const std::string folder = documents() + "\\Quorvanta-01-Stocks";
    EXPECT_EQ(box.readFile(folder + "\\Notes.txt"), "operator notes of D:\\Trading\\Stocks\r\n");
    EXPECT_TRUE(box.exists(folder + "\\Rules\\MyRule.sig"));
    EXPECT_TRUE(box.exists(folder + "\\Quorvanta.mdb"));
    EXPECT_EQ(box.readFile(folder + "\\Quorvanta.Exe"), newProgramContent());
    EXPECT_FALSE(box.exists("D:\\Trading\\Stocks\\Notes.txt")) << "the old folder goes after its copy";
}

}  // namespace
}  // namespace offroad
