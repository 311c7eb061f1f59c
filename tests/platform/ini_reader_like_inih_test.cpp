// Our settings reader reads the table's texts as inih did, where it is
// meant to; Linux only, where inih is at hand.
#include <gtest/gtest.h>
#include <ini.h>

#include "ini_cases.h"

namespace platform {
namespace {

std::string readWithInih(const std::string& text) {
    std::string out;
    const int line = ini_parse_string(
        text.c_str(),
        [](void* user, const char* section, const char* key, const char* value) {
            *static_cast<std::string*>(user) += std::string(section) + "/" + key + "=" + value + "|";
            return 1;
        },
        &out);
    if (line != 0) out += "error " + std::to_string(line);
    return out;
}

// Our answer with the cause left out: inih names the line only.
std::string withoutCause(std::string read) {
    const auto colon = read.find(": ", read.rfind("error "));
    if (read.rfind("error ") != std::string::npos && colon != std::string::npos) read.resize(colon);
    return read;
}

TEST(IniReader, ReadsAsInihWhereItIsMeantTo) {
    int compared = 0;
    for (const auto& c : test::iniCases()) {
        if (!c.likeInih) {
            // Where they differ, inih's answer is indeed another one.
            EXPECT_NE(readWithInih(c.text), c.read ? c.read : "") << c.what;
            continue;
        }
        EXPECT_EQ(readWithInih(c.text), withoutCause(c.read)) << c.what;
        ++compared;
    }
    EXPECT_GT(compared, 10);
}

}  // namespace
}  // namespace platform
