// The help archive off the road. An entry that declares a large size it does
// not hold once had that size allocated before a byte was read: where memory
// is short, the allocation failed and ended the whole run. The entry is now
// streamed and refused for its size, and the run goes on to its end.
#include <cstring>
#include <string>

#include "offroad_fixture.h"
#include "shiftwell/samples/zip_writer.h"

// The address sanitizer reserves far more address space than the limit the
// test sets, so the program could not even start under it.
#if defined(__SANITIZE_ADDRESS__)
#define OFFROAD_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OFFROAD_ADDRESS_SANITIZER 1
#endif
#endif

namespace offroad {
namespace {

// An archive whose Professional entry declares 1 GiB (the largest accepted)
// in both its headers but holds a few bytes.
void writeInflatedArchive(const world::Sandbox& box) {
    samples::writeZip(box.host("C:\\Upgrade\\HComb.Ifo"),
                      {{"Quorvanta_Help_Pro.chm", "pro help", {}}, {"Quorvanta_Help_Std.chm", "std help", {}}});
    std::string zip = box.readFile("C:\\Upgrade\\HComb.Ifo");
    const std::uint32_t size = 1u << 30;
    std::memcpy(zip.data() + zip.find("PK\x01\x02") + 24, &size, 4);
    std::memcpy(zip.data() + zip.find("PK\x03\x04") + 22, &size, 4);
    box.writeFile("C:\\Upgrade\\HComb.Ifo", zip);
}

TEST_F(OffRoad, AnEntryDeclaringMoreThanItHoldsIsRefusedAndTheRunGoesOn) {
#if defined(OFFROAD_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the address sanitizer reserves more memory than the limit allows";
#endif
    build({{"D:\\Trading\\Stocks", {"C:\\Data\\CLCDATA\\"}, true, true}});
    writeInflatedArchive(box);
    // Memory as short as on a small desk: far less than the size declared.
    std::string command = "ulimit -v 600000 && cd " + testsupport::shellQuoted(box.host("C:\\Upgrade").string()) +
                          " && ./shiftwell";
    for (const std::string& arg : box.optionArgs()) command += " " + testsupport::shellQuoted(arg);
    for (const std::string& arg : {std::string("--unattended"), std::string("--accept-gbl-deletion"),
                                   std::string("--program-file"), newProgram.string(), std::string("--report"), reportPath(),
                                   std::string("--path"),
                                   std::string("D:\\Trading\\Stocks")}) {
        command += " " + testsupport::shellQuoted(arg);
    }

    const auto r = testsupport::runShell(command);

    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_TRUE(has(r.out, "Refused help archive entry Quorvanta_Help_Pro.chm: its bytes do not match its "
                           "declared size of 1073741824 bytes\n")) << r.out;
    EXPECT_TRUE(has(r.out, "Finished...\n")) << r.out;
    const Lines problems = problemLines(r.err);
    EXPECT_EQ(problems, Lines{"D:\\Trading\\Stocks: UnZipCHM_Help: UnZipCHM_Help - Source File is missing..."})
        << r.err;
    EXPECT_FALSE(box.exists("C:\\Upgrade\\Quorvanta_Help_Pro.chm"));
    EXPECT_TRUE(box.exists(documents() + "\\Quorvanta-01-Stocks\\Quorvanta.mdb"));
    const nlohmann::json report = checkedReport(r);
    const auto& phases = report.at("installations")[0].at("phases");
    EXPECT_EQ(phases.back(), nlohmann::json::parse(R"({"name": "UnZipCHM_Help", "result": "problems"})"));
}

}  // namespace
}  // namespace offroad
