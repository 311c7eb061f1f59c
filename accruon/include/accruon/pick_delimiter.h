// Cutting one line of the yield file into its date and yield fields.
//
// A line that holds a comma anywhere is cut at commas. Any other line is cut
// at single blanks after every run of blanks has been shortened to one.
// Only the first two fields matter; further fields are ignored.
#pragma once

#include <string_view>

namespace accruon {

struct LineFields {
    char delimiter = ' ';
    bool hasTwoFields = false;  // false for an empty line or one without a delimiter
    std::string_view date;      // field 1, exactly as it stands
    std::string_view yield;     // field 2, blanks around it not yet removed
};

// The views point into `line`.
LineFields PickDelimiter(std::string_view line);

}  // namespace accruon
