// An order's CreationDate as the system's short date form writes it (the
// en-US default): M/d/yyyy, then one blank and h:mm:ss AM/PM when the time
// of day is not midnight. A Null value is the empty text; a value of
// another kind is written as its plain text.
#pragma once

#include <string>

#include "jet/value.h"

namespace shiftwell::migration {

std::string orderDateText(const jet::Value& value);

}  // namespace shiftwell::migration
