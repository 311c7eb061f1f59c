#include "accruon/pick_delimiter.h"

namespace accruon {

namespace {

LineFields cutAtCommas(std::string_view line, std::size_t firstComma) {
    LineFields fields;
    fields.delimiter = ',';
    fields.hasTwoFields = true;
    fields.date = line.substr(0, firstComma);
    const std::string_view rest = line.substr(firstComma + 1);
    fields.yield = rest.substr(0, rest.find(','));
    return fields;
}

// Shortening runs of blanks to one blank and then cutting at blanks gives:
// field 1 up to the first blank, field 2 from the end of that run of blanks
// to the next blank. Both are found without copying the line.
LineFields cutAtBlanks(std::string_view line) {
    LineFields fields;
    fields.delimiter = ' ';
    const std::size_t firstBlank = line.find(' ');
    if (firstBlank == std::string_view::npos) return fields;
    fields.hasTwoFields = true;
    fields.date = line.substr(0, firstBlank);
    std::size_t start = line.find_first_not_of(' ', firstBlank);
    if (start == std::string_view::npos) start = line.size();
    const std::string_view rest = line.substr(start);
    fields.yield = rest.substr(0, rest.find(' '));
    return fields;
}

}  // namespace

LineFields PickDelimiter(std::string_view line) {
    const std::size_t comma = line.find(',');
    if (comma != std::string_view::npos) return cutAtCommas(line, comma);
    return cutAtBlanks(line);
}

}  // namespace accruon
