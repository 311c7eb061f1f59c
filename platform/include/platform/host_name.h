// Removing one name of a host file, the way every part of the suite does
// it: a read-only attribute does not stop it, and the file keeps its
// attributes under its other names (on Windows the attribute belongs to
// the file, not to a name: it is taken off and put back through an open
// handle, never by name). The host path is in UTF-8
// (platform/host_path_text.h).
#pragma once

#include <string>

namespace platform {

// 0, or an errno value (on Windows the C run time's number for the
// system's error).
int removeHostName(const std::string& hostPath);

}  // namespace platform
