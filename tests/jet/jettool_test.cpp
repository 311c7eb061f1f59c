// jettool's command line: usage errors exit 2, failures exit 1 with one line
// on stderr that names the file and the cause.
#include <gtest/gtest.h>

#include "test_files.h"

namespace {

using jet_test::shellQuoted;
using jet_test::runJettool;

struct CliCase {
    const char* name;
    std::string arguments;
    int status;
    std::string err;  // exact stderr
};

std::string sample(const std::string& file) { return jet_test::samplePath(file).string(); }

TEST(Jettool, UsageAndFailures) {
    auto missing = (std::filesystem::temp_directory_path() / "jettool-no-such.mdb").string();
    auto notJet = (std::filesystem::temp_directory_path() / "jettool-not-jet.mdb").string();
    jet_test::writeBytes(notJet, std::vector<uint8_t>(5000, 'x'));
    const std::string usage =
        "usage: jettool COMMAND ARGUMENTS...\n";
    const CliCase cases[] = {
        {"no command", "", 2, ""},
        {"tables without file", "tables", 2, "usage: jettool tables FILE\n"},
        {"export without table", "export " + shellQuoted(sample("delTestV2000.mdb")), 2,
         "usage: jettool export FILE TABLE\n"},
        {"missing file", "tables " + shellQuoted(missing), 1,
         "jettool: " + missing + ": cannot open: no such file\n"},
        {"not a Jet file", "tables " + shellQuoted(notJet), 1,
         "jettool: " + notJet + ": not a Jet database (no \"Standard Jet DB\" signature)\n"},
        {"unknown table", "export " + shellQuoted(sample("delTestV2000.mdb")) + " Nope", 1,
         "jettool: " + sample("delTestV2000.mdb") + ": no table named 'Nope'\n"},
    };
    for (const auto& c : cases) {
        auto run = runJettool(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.name;
        if (c.status == 2 && c.err.empty()) {
            EXPECT_EQ(run.err.rfind(usage, 0), 0u) << c.name << ": " << run.err;
        } else {
            EXPECT_EQ(run.err, c.err) << c.name;
        }
        EXPECT_EQ(run.out, "") << c.name;
    }
    std::filesystem::remove(notJet);
}

TEST(Jettool, ExportFindsTheTableWithoutRegardToCase) {
    auto run = runJettool("export " + shellQuoted(sample("delTestV2000.mdb")) + " TABLE");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              jet_test::readText(jet_test::samplesDir() / "expected/delTestV2000.mdb/Table.csv"));
}

}  // namespace
