// The argument text of Accruon and how it names the two paths.
//
// The argument text is the arguments after the program's name joined by
// single blanks. It is cut at its first blank: the input path before it,
// the output path (further blanks included, nothing trimmed) after it. No
// quoting is recognised.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace accruon {

struct ArgumentText {
    enum class Form {
        Empty,     // nothing at all
        NoBlank,   // one word: no output path
        TwoPaths,  // input and output path
    };
    Form form = Form::Empty;
    std::string inputPath;
    std::string outputPath;
};

std::string joinArguments(const std::vector<std::string>& arguments);
ArgumentText splitArgumentText(std::string_view text);

}  // namespace accruon
