#include "accruon/leading_options.h"

#include <gtest/gtest.h>

namespace accruon {
namespace {

using Args = std::vector<std::string>;

TEST(LeadingOptions, TakesTheSuitesOptionsOnlyBeforeThePaths) {
    const struct {
        Args arguments;
        Args platform;
        Args rest;
    } cases[] = {
        {{"in", "out"}, {}, {"in", "out"}},
        {{"--drive", "C=/x", "in", "out"}, {"--drive", "C=/x"}, {"in", "out"}},
        {{"--drive=C=/x", "--prefix", "/p", "--config=/c.ini", "in", "out"},
         {"--drive=C=/x", "--prefix", "/p", "--config=/c.ini"},
         {"in", "out"}},
        {{"in", "--drive", "C=/x"}, {}, {"in", "--drive", "C=/x"}},  // part of the output path
        {{"--", "--drive", "x"}, {}, {"--drive", "x"}},
        {{"--drive"}, {"--drive"}, {}},  // its missing value is the platform's to report
        {{"--drivex", "out"}, {}, {"--drivex", "out"}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        const LeadingOptions split = splitLeadingOptions(c.arguments);
        EXPECT_EQ(split.platformArguments, c.platform);
        EXPECT_EQ(split.rest, c.rest);
    }
}

}  // namespace
}  // namespace accruon
