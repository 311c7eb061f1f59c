// The decimal separator of the user's locale (LC_ALL, LC_NUMERIC, LANG).
#pragma once

#include "accruon/yield_number.h"

namespace accruon {

// Looks the separator up and leaves LC_NUMERIC at "C", so that nothing else
// in the program reads or writes numbers the locale's way.
NumberFormat userNumberFormat();

}  // namespace accruon
