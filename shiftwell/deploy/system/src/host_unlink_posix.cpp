/*
 * Calls unlink on the UTF-8 path: 0 on success, otherwise errno.
 */
#include <unistd.h>

#include <cerrno>

#include "shiftwell/deploy/host_unlink.h"

namespace shiftwell {

int unlinkHostName(const std::string& hostPath) { return ::unlink(hostPath.c_str()) == 0 ? 0 : errno; }

}  // namespace shiftwell
