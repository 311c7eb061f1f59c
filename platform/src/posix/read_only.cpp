/*
 * Throws the run time's error 75 when an existing host file has the read-only attribute; a missing
 * entry or a folder passes unchecked.
 */
#include "read_only.h"

#include <sys/stat.h>

#include <string>

#include "dos_attributes.h"
#include "platform/attributes.h"
#include "platform/vb_error.h"

namespace platform::detail {

void refuseReadOnlyFile(const char* hostPath, std::string_view routine, const WinPath& path) {
    struct stat st;
    // stat follows links, so a link is judged by its target.
    if (::stat(hostPath, &st) != 0 || S_ISDIR(st.st_mode)) return;
    if (attributesOf(hostPath, {}, st) & attr::kReadOnly) {
        throw VbError(vberr::kPathFileAccess, std::string(routine) + ": " + path.text() + ": read-only");
    }
}

}  // namespace platform::detail
