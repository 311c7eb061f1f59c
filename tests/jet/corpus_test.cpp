// The fourteen sample databases that Access wrote: `jettool tables` and
// `jettool export` must print the expected dumps byte for byte.
#include <gtest/gtest.h>

#include <set>

#include "first_difference.h"
#include "test_files.h"

namespace {

using jet_test::shellQuoted;
using jet_test::runJettool;
using jet_test::RunResult;

// Every .mdb in samplesDir must appear here, as EveryDatabaseInTheFolderIsCovered checks, and each
// name is also the folder of its expected dumps.
const char* const kSampleFiles[] = {
    "testV1997.mdb",          "test2V1997.mdb",        "testIndexCodesV1997.mdb",
    "compIndexTestV1997.mdb", "empty.mdb",             "empty2003.mdb",
    "testV2000.mdb",          "test2V2003.mdb",        "overflowTestV2000.mdb",
    "delTestV2000.mdb",       "delColTestV2003.mdb",   "testUnicodeCompV2003.mdb",
    "fixedNumericTestV2003.mdb", "compIndexTestV2000.mdb",
};

class SampleDatabase : public testing::TestWithParam<const char*> {};

TEST_P(SampleDatabase, TablesListsTheUserTablesInCatalogOrder) {
    std::string file = GetParam();
    auto expected = jet_test::readText(jet_test::samplesDir() / "expected" / file / "tables.txt");
    RunResult run = runJettool("tables " + shellQuoted(jet_test::samplePath(file).string()));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
}

TEST_P(SampleDatabase, ExportPrintsEveryExpectedTableByteForByte) {
    std::string file = GetParam();
    auto dir = jet_test::samplesDir() / "expected" / file;
    int tables = 0;
    // Each .csv file in the expected folder names one table by its stem; files with other
    // extensions are skipped.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".csv") {
            continue;
        }
        std::string table = entry.path().stem().string();
        RunResult run = runJettool("export " + shellQuoted(jet_test::samplePath(file).string()) + " " +
                                   shellQuoted(table));
        EXPECT_EQ(run.status, 0) << table;
        // firstDifference returns "" when the two texts match, so a failure shows where the export
        // first departs from the dump.
        EXPECT_EQ(jet_test::firstDifference(jet_test::readText(entry.path()), run.out), "")
            << file << " table " << table << " against " << entry.path();
        ++tables;
    }
    // empty.mdb has no dump; every other file has at least one.
    if (std::string(file) != "empty.mdb") {
        // This keeps a folder with no .csv files from passing without checking anything.
        EXPECT_GT(tables, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, SampleDatabase, testing::ValuesIn(kSampleFiles),
                         [](const testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             // Test names are the file name up to its first dot, so testV1997.mdb
                             // runs as Corpus/SampleDatabase...testV1997.
                             return name.substr(0, name.find('.'));
                         });

// Only entries with the .mdb extension are checked, so the expected folder and any other files are
// ignored.
TEST(SampleCorpus, EveryDatabaseInTheFolderIsCovered) {
    std::set<std::string> listed(std::begin(kSampleFiles), std::end(kSampleFiles));
    for (const auto& entry : std::filesystem::directory_iterator(jet_test::samplesDir())) {
        if (entry.path().extension() == ".mdb") {
            EXPECT_TRUE(listed.count(entry.path().filename().string()) != 0)
                << entry.path() << " is not tested";
        }
    }
}

}  // namespace
