// Converting a value to the type of the column it is written to, as the
// data provider does when a record is stored: numbers between the numeric
// types (rounded half to even, range-checked), decimals both ways (to a
// decimal column's scale, rounded half to even, held against its
// precision), numbers and texts both ways, dates, GUIDs, bytes. A value
// that cannot be converted is an error.
#pragma once

#include <string_view>

#include "jet/table_definition.h"
#include "jet/value.h"

namespace jet::wr {

// Raises UsageError naming the column and the cause.
Value convertForColumn(const Column& column, const Value& value);

// The same for a text value, without making one where the text reads
// directly as the column's type (whole and real numbers, currency, dates).
Value convertTextForColumn(const Column& column, std::string_view text);

}  // namespace jet::wr
