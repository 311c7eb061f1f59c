// The system's errors (GetLastError) as the run time's numbers.
#pragma once

#include <string>
#include <string_view>

#include "platform/vb_error.h"

namespace platform::detail {

// The run time's number for a system error: the number the imitation over
// Linux gives for the same fault (see the table in system_error.cpp).
int vbErrorFromSystem(unsigned long error, Missing missing = Missing::File);

// The system's own description of the error, without its line end.
std::string systemMessage(unsigned long error);

// Throws VbError(vbErrorFromSystem(error, missing), routine + ": " + what + ": " + description).
[[noreturn]] void throwFromSystem(unsigned long error, std::string_view routine, std::string_view what,
                                  Missing missing = Missing::File);

}  // namespace platform::detail
