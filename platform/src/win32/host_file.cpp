#include "host_file.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/vb_error.h"
#include "shared_file.h"
#include "wide.h"
#include "win32_file_info.h"
#include "host_calls.h"
#include "platform/host_path_text.h"

namespace platform::detail {

std::FILE* openHostFile(const std::filesystem::path& hostName, const char* mode, Access access,
                        std::string_view routine, const WinPath& wp) {
    std::string host = hostText(hostName);
    const DWORD a = attributesOf(host);
    const bool exists = a != INVALID_FILE_ATTRIBUTES;
    if (exists && (a & FILE_ATTRIBUTE_DIRECTORY)) {
        throw VbError(vberr::kPathFileAccess, std::string(routine) + ": " + wp.text() + ": a folder");
    }
    // A file made anew in place of one removed below keeps that one's spelling.
    if (exists) {
        const auto cut = host.find_last_of('\\');
        host = joinHost(host.substr(0, cut + 1), hostNameOnDisk(host));
    }
    bool truncate = false;
    std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    if (access == Access::Write) {
        refuseReadOnlyFile(host, routine, wp);
        // "wb" and "w+b" make the file anew; "ab" and "r+b" change it in place.
        const bool replace = mode[0] == 'w';
        unshareFile(host, replace ? Content::Replace : Content::Keep, routine, wp);
        // An existing file is emptied in place, as over Linux: it keeps its
        // name's spelling and its attributes (the system refuses to make a
        // hidden file anew).
        if (replace && attributesOf(host) != INVALID_FILE_ATTRIBUTES) {
            wideMode = L"r+b";
            truncate = true;
        }
    }
    if (const HostError fault = hostFault("open file")) throwHostError(fault, routine, wp.text(), Missing::Path);
    std::FILE* f = ::_wfopen(systemPath(host).c_str(), wideMode.c_str());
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
