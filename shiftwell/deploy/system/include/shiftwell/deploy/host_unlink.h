// Removes one name of a host file with the system's own call: a read-only
// attribute does not stop it, and the file's attributes stay as they are
// (its content may live on under another name). The host path is in UTF-8
// (platform/host_path_text.h). 0, or an errno value.
#pragma once

#include <string>

namespace shiftwell {

int unlinkHostName(const std::string& hostPath);

}  // namespace shiftwell
