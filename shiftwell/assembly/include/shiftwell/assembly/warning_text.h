// The text of the *.GBL warning, as frmWarning shows it and the unattended
// front end prints it.
#pragma once

#include <string>

namespace shiftwell {

std::string gblWarningText();

}  // namespace shiftwell
