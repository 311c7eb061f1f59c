#include "accruon/argument_text.h"

namespace accruon {

std::string joinArguments(const std::vector<std::string>& arguments) {
    std::string text;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) text += ' ';
        text += arguments[i];
    }
    return text;
}

ArgumentText splitArgumentText(std::string_view text) {
    ArgumentText result;
    if (text.empty()) return result;
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        result.form = ArgumentText::Form::NoBlank;
        return result;
    }
    result.form = ArgumentText::Form::TwoPaths;
    result.inputPath = text.substr(0, blank);
    result.outputPath = text.substr(blank + 1);
    return result;
}

}  // namespace accruon
