// The committed case-folding table is exactly what the generator writes from
// this machine's utf8proc, so it cannot drift from the rule it stands for.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "case_fold_table/table_source.h"

namespace {

TEST(CaseFoldTable, IsWhatTheGeneratorWritesFromUtf8proc) {
    const std::string file = std::string(QV_SOURCE_DIR) + "/platform/src/case_fold_table.cpp";
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    std::stringstream committed;
    committed << in.rdbuf();
    EXPECT_TRUE(committed.str() == case_fold_table::tableSource())
        << file << " differs from the generator's output: run generate-case-fold-table " << file;
}

TEST(CaseFoldTable, KeepsOneLetterForOneLetter) {
    struct Case {
        char32_t from;
        char32_t to;
    } cases[] = {
        {U'A', U'a'},     {U'a', U'a'},      {U'\u00DF', U'\u00DF'}, {U'\u1E9E', U'\u00DF'},
        {U'\u0130', U'\u0130'}, {U'\u0131', U'\u0131'}, {U'\u212A', U'k'}, {U'\u1F88', U'\u1F80'},
        {U'\U00010400', U'\U00010428'}, {U'\uAB70', U'\u13A0'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<unsigned>(case_fold_table::simpleFold(c.from)), static_cast<unsigned>(c.to))
            << std::hex << static_cast<unsigned>(c.from);
    }
}

}  // namespace
