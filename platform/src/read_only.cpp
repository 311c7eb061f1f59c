/*
 * Throws the run time's error 75 when an existing host file has the read-only attribute, read
 * through hostAttributes; a missing entry or a folder passes without error.
 */
#include "host_calls.h"
#include "platform/attributes.h"
#include "platform/vb_error.h"
#include "shared_file.h"

namespace platform::detail {

void refuseReadOnlyFile(const std::string& host, std::string_view routine, const WinPath& path) {
    const auto a = hostAttributes(host);
    if (!a || (*a & attr::kDirectory)) return;
    if (*a & attr::kReadOnly) {
        throw VbError(vberr::kPathFileAccess, std::string(routine) + ": " + path.text() + ": read-only");
    }
}

}  // namespace platform::detail
