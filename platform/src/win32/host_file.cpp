#include "host_file.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/vb_error.h"
#include "shared_file.h"
#include "wide.h"
#include "win32_file_info.h"

namespace platform::detail {

// The path is taken from `wp`, with the prefix that lifts the length limit.
std::FILE* openHostFile(const std::filesystem::path& /*host*/, const char* mode, Access access,
                        std::string_view routine, const WinPath& wp) {
    // A file made anew in place of one removed below keeps that one's spelling.
    const WinPath onDisk = withLeafOnDisk(wp);
    const DWORD a = attributesOf(wp);
    const bool exists = a != INVALID_FILE_ATTRIBUTES;
    if (exists && (a & FILE_ATTRIBUTE_DIRECTORY)) {
        throw VbError(vberr::kPathFileAccess, std::string(routine) + ": " + wp.text() + ": a folder");
    }
    bool truncate = false;
    std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    if (access == Access::Write) {
        refuseReadOnlyFile(wp, routine);
        // "wb" and "w+b" make the file anew; "ab" and "r+b" change it in place.
        const bool replace = mode[0] == 'w';
        unshareFile(wp, replace ? Content::Replace : Content::Keep, routine);
        // An existing file is emptied in place, as over Linux: it keeps its
        // name's spelling and its attributes (the system refuses to make a
        // hidden file anew).
        if (replace && attributesOf(wp) != INVALID_FILE_ATTRIBUTES) {
            wideMode = L"r+b";
            truncate = true;
        }
    }
    std::FILE* f = ::_wfopen(systemPath(onDisk).c_str(), wideMode.c_str());
    if (!f) throwFromErrno(errno, routine, wp.text(), Missing::Path);
    if (truncate && ::_chsize_s(::_fileno(f), 0) != 0) {
        const int err = errno;
        std::fclose(f);
        throwFromErrno(err, routine, wp.text());
    }
    return f;
}

bool hostEntryExists(const std::filesystem::path& host) {
    return ::GetFileAttributesW(host.wstring().c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::int64_t openFileSize(std::FILE* file) { return ::_filelengthi64(::_fileno(file)); }

int seekTo(std::FILE* file, std::int64_t offset) { return ::_fseeki64(file, offset, SEEK_SET); }

}  // namespace platform::detail
