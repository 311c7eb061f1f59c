// A read-only market-data index (as files copied from a disc are): the run
// only reads it when nothing in it names the old shared folder, and the EOD
// files of the locations it names are still removed. It was once opened for
// writing and the run stopped (or no EOD file was deleted, error 75).
#include <filesystem>
#include <string>

#include "offroad_fixture.h"

namespace offroad {
namespace {

TEST_F(OffRoad, AReadOnlyIndexIsReadAndItsEodFilesRemoved) {
    build({{"D:\\Trading\\Stocks", {"D:\\Quotes\\"}, true, true}});
    const std::string index = "D:\\Trading\\Stocks\\DataTables\\Q_IDX1.BTR";
    const std::string indexBytes = box.readFile(index);
    std::filesystem::permissions(box.host(index), std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::others_read);
    ASSERT_TRUE(box.exists("D:\\Quotes\\Quorvanta_RA\\Day1.EOD"));

    const auto r = upgrade({"--path", "D:\\Trading\\Stocks"});

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(has(r.err, "DeleteEODFilesErr")) << r.err;
    EXPECT_TRUE(has(r.out, "Removing: D:\\Quotes\\Quorvanta_RA\\*.EOD\n")) << r.out;
    EXPECT_FALSE(box.exists("D:\\Quotes\\Quorvanta_RA\\Day1.EOD"));
    const std::string data = documents() + "\\Quorvanta-01-Stocks";
    EXPECT_EQ(box.readFile(data + "\\DataTables\\Q_IDX1.BTR"), indexBytes);
    EXPECT_TRUE(checkedReport(r).at("installations")[0].at("upgraded"));
}

}  // namespace
}  // namespace offroad
