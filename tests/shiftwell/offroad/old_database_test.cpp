// An old database that cannot be opened is not migrated: the run says so in
// the log, in the change report and among its problems, keeps the old file
// beside the new one, and ends with status 4. It once ended as a success
// with the template in the old database's place.
#include <filesystem>
#include <fstream>
#include <string>

#include "offroad_fixture.h"

namespace offroad {
namespace {

struct Damage {
    const char* name;
    std::string content;  // the old Quorvanta.MDB
};

class UnreadableOldDatabase : public OffRoad, public ::testing::WithParamInterface<Damage> {};

TEST_P(UnreadableOldDatabase, IsNamedAsNotMigratedAndKept) {
    build();
    box.writeFile("D:\\Trading\\Stocks\\Quorvanta.MDB", GetParam().content);

    const auto r = upgrade({"--path", "D:\\Trading\\Stocks"});

    EXPECT_EQ(r.status, 4) << r.err;
    const std::string data = documents() + "\\Quorvanta-01-Stocks\\";
    const std::string line = "Error opening database. Err =-2147467259";
    EXPECT_TRUE(has(box.readFile(data + "QuorvantaUpgrade.Log"), line + "\r\n"));
    // The old file is kept under its set-aside name, unchanged.
    std::string keptAs;
    for (const auto& entry : std::filesystem::directory_iterator(box.host(data))) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with("-Quorvanta.mdb")) keptAs = data + name;
    }
    ASSERT_FALSE(keptAs.empty());
    EXPECT_EQ(box.readFile(keptAs), GetParam().content);
    EXPECT_TRUE(has(r.out, "Not migrated: " + data + "Quorvanta.mdb could not be opened; the old file was kept as " +
                               keptAs + "\n")) << r.out;
    const Lines problems = problemLines(r.err);
    ASSERT_FALSE(problems.empty()) << r.err;
    EXPECT_TRUE(problems.front().starts_with("D:\\Trading\\Stocks: TransferRecords: " + line + " ("))
        << problems.front();
    const nlohmann::json report = checkedReport(r);
    const auto& stocks = report.at("installations")[0];
    EXPECT_FALSE(stocks.at("upgraded"));
    EXPECT_FALSE(stocks.at("database").at("migrated"));
    EXPECT_EQ(stocks.at("database").at("oldDatabaseKeptAt"), keptAs);
    EXPECT_TRUE(stocks.at("database").at("problem").get<std::string>().starts_with(line + " ("));
    EXPECT_TRUE(stocks.at("recordsTransferred").is_null());
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableOldDatabase,
                         ::testing::Values(Damage{"NotADatabase", "these are not the orders\r\n"},
                                           Damage{"Empty", ""},
                                           Damage{"CutShort", std::string(2048, '\0')}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace offroad
