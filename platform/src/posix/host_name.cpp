/*
 * Removes one host name with unlink and returns 0 or an errno value, or the fault from hostFault
 * without touching the name.
 */
#include "platform/host_name.h"

#include <unistd.h>

#include <cerrno>

#include "host_calls.h"

namespace platform {

int removeHostName(const std::string& hostPath) {
    if (const detail::HostError fault = detail::hostFault("remove name")) return static_cast<int>(fault);
    return ::unlink(hostPath.c_str()) == 0 ? 0 : errno;
}

}  // namespace platform
