#include "accruon/argument_text.h"

#include <gtest/gtest.h>

namespace accruon {
namespace {

using Form = ArgumentText::Form;

struct SplitCase {
    std::string text;
    Form form;
    std::string input;
    std::string output;
};

TEST(ArgumentText, IsCutAtTheFirstBlankOnly) {
    const SplitCase cases[] = {
        {"", Form::Empty, "", ""},
        {"in.txt", Form::NoBlank, "", ""},
        {"in.txt out.txt", Form::TwoPaths, "in.txt", "out.txt"},
        {"in.txt out dir\\p.txt", Form::TwoPaths, "in.txt", "out dir\\p.txt"},
        {"in.txt  out.txt ", Form::TwoPaths, "in.txt", " out.txt "},  // nothing trimmed
        {"in.txt ", Form::TwoPaths, "in.txt", ""},
        {" out.txt", Form::TwoPaths, "", "out.txt"},
        {"\"C:\\My Data\\in.txt\" out", Form::TwoPaths, "\"C:\\My", "Data\\in.txt\" out"},  // no quoting
    };
    for (const SplitCase& c : cases) {
        const ArgumentText split = splitArgumentText(c.text);
        EXPECT_EQ(split.form, c.form) << c.text;
        EXPECT_EQ(split.inputPath, c.input) << c.text;
        EXPECT_EQ(split.outputPath, c.output) << c.text;
    }
}

TEST(ArgumentText, JoinsArgumentsWithSingleBlanks) {
    EXPECT_EQ(joinArguments({}), "");
    EXPECT_EQ(joinArguments({"in.txt", "out", "dir\\p.txt"}), "in.txt out dir\\p.txt");
    EXPECT_EQ(joinArguments({"", ""}), " ");
    EXPECT_EQ(joinArguments({"a b", "c"}), "a b c");
}

}  // namespace
}  // namespace accruon
