#include "ini_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "ini_cases.h"

namespace platform {
namespace {

std::string readAll(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    const auto error = detail::readIni(in, [&](const std::string& s, const std::string& k, const std::string& v) {
        out += s + "/" + k + "=" + v + "|";
    });
    if (error) out += "error " + std::to_string(error->line) + ": " + error->message;
    return out;
}

TEST(IniReader, ReadsEveryCaseOfTheTable) {
    for (const auto& c : test::iniCases()) {
        const std::string expected = c.read ? c.read : "a/k=" + std::string(300, 'x') + "|";
        EXPECT_EQ(readAll(c.text), expected) << c.what;
    }
}

TEST(IniReader, StopsAtTheFirstEntryRefusedWithItsLineAndCause) {
    std::istringstream in("[a]\nk = 1\nbad = 2\nworse = 3\n");
    int calls = 0;
    const auto error = detail::readIni(in, [&](const std::string&, const std::string& k, const std::string&) {
        ++calls;
        if (k != "k") throw std::runtime_error("unknown key " + k);
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, 3);
    EXPECT_EQ(error->message, "unknown key bad");
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace platform
