#include "platform/wildcard.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Wildcard, MatchesAsTheWindowsDirectorySearch) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README", true},
        {"*.*", "Rules.GBL", true},
        {"*", ".hidden", true},
        {"*.Gbl", "Rules.GBL", true},
        {"*.Gbl", "Rules.GBL.bak", false},
        {"*.gbl", "gbl", false},
        {"Q_IDX?.BTR", "q_idx1.btr", true},
        {"Q_IDX?.BTR", "Q_IDX12.BTR", false},
        {"Quorvanta.*", "Quorvanta", true},
        {"Quorvanta.*", "Quorvanta.Exe", true},
        {"*.", "README", true},
        {"*.", "Notes.txt", false},
        {"*a*b*c", "xxaxxbxxcxx", false},
        {"*a*b*c", "xxaxxbxxc", true},
        {"Quorvanta.Exe", "QUORVANTA.EXE", true},
    };
    for (const auto& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Wildcard, ManyStarsStayFast) {
    // An iterative matcher answers at once where a recursive one would explode.
    EXPECT_FALSE(wildcardMatch("*a*a*a*a*a*a*a*a*a*a*a*b", std::string(200, 'a')));
}

}  // namespace
}  // namespace platform
