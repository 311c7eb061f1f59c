// Text keys in the General sort order Access writes (Jet 3 and Jet 4).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "jet/format.h"
#include "jet/table_definition.h"

namespace jet {

// Appends the key bytes of a text (UTF-8) for an index over the column;
// false when a character is missing from the code tables.
bool appendTextKey(std::vector<uint8_t>& key, std::string_view text, const Column& column,
                   JetVersion version);

}  // namespace jet
