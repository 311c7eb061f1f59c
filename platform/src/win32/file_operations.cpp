// Creating, copying, renaming and deleting entries; attributes and sizes,
// through the system's calls, with the numbers the imitation over Linux
// gives for the same faults.
#include <windows.h>

#include <string>

#include "platform/file_system.h"
#include "platform/vb_error.h"
#include "shared_file.h"
#include "system_error.h"
#include "wide.h"
#include "win32_file_info.h"

namespace platform {

void FileSystem::createFolderAt(const Resolution&, const WinPath& wp) {
    if (!::CreateDirectoryW(detail::systemPath(wp).c_str(), nullptr)) {
        detail::throwFromSystem(::GetLastError(), "MkDir", wp.text(), Missing::Path);
    }
}

void FileSystem::removeFolderAt(const Resolution&, const WinPath& wp) {
    if (!::RemoveDirectoryW(detail::systemPath(wp).c_str())) {
        detail::throwFromSystem(::GetLastError(), "RmDir", wp.text(), Missing::Path);
    }
}

void FileSystem::fileCopy(std::string_view from, std::string_view to) {
    const WinPath src = fullPath(from);
    const WinPath dst = fullPath(to);
    // A copy made anew in place of a name removed below keeps its spelling.
    const WinPath dstOnDisk = detail::withLeafOnDisk(dst);
    existingHost(src, "FileCopy");
    if (detail::isFolder(detail::attributesOf(src))) {
        throw VbError(vberr::kFileNotFound, "FileCopy: " + src.text() + ": a folder, not a file");
    }
    hostForCreate(dst);  // 76 without its folder
    const DWORD target = detail::attributesOf(dst);
    if (target != INVALID_FILE_ATTRIBUTES) {
        const auto a = detail::fileInformation(src), b = detail::fileInformation(dst);
        if (a && b && detail::sameEntry(*a, *b)) {
            throw VbError(vberr::kPermissionDenied, "FileCopy: " + src.text() + " onto itself");
        }
        if (target & FILE_ATTRIBUTE_DIRECTORY) throw VbError(vberr::kPathFileAccess, "FileCopy: " + dst.text() + ": a folder");
        detail::refuseReadOnlyFile(dst, "FileCopy");
        detail::unshareFile(dst, detail::Content::Replace, "FileCopy");
        // The system refuses to replace a hidden or system file: the copy
        // takes the source's attributes anyway.
        if (target & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) {
            ::SetFileAttributesW(detail::systemPath(dst).c_str(), FILE_ATTRIBUTE_NORMAL);
        }
    }
    // The copy keeps the source's time and attributes, as CopyFile does.
    if (!::CopyFileW(detail::systemPath(src).c_str(), detail::systemPath(dstOnDisk).c_str(), FALSE)) {
        detail::throwFromSystem(::GetLastError(), "FileCopy", src.text() + " to " + dst.text(), Missing::Path);
    }
}

void FileSystem::rename(std::string_view from, std::string_view to) {
    const WinPath src = fullPath(from);
    const WinPath dst = fullPath(to);
    existingHost(src, "Name");
    if (src.drive != dst.drive) throw VbError(vberr::kRenameAcrossDrives, "Name: " + src.text() + " to " + dst.text());
    const Resolution existing = resolve(dst);
    if (existing.found) {
        // Only a change of letter case may name an existing entry: the same one.
        const auto a = detail::fileInformation(src), b = detail::fileInformation(dst);
        if (!a || !b || !detail::sameEntry(*a, *b)) {
            throw VbError(vberr::kFileAlreadyExists, "Name: " + dst.text() + " already exists");
        }
    } else if (dst.isRoot() || !existing.parentFound) {
        throwMissing(Resolution{existing.host, false, false, existing.driveReady}, "Name", dst);
    }
    const std::wstring source = detail::systemPath(src), target = detail::systemPath(dst);
    if (!existing.found) {
        if (!::MoveFileExW(source.c_str(), target.c_str(), 0)) {
            detail::throwFromSystem(::GetLastError(), "Name", src.text() + " to " + dst.text(), Missing::Path);
        }
        return;
    }
    // A change of letter case only: not every file system takes it in one
    // step (Wine's leaves the name as it was), so through a name of its own.
    const std::wstring between = detail::systemPath(
        src.parent().child(".~qvname-" + std::to_string(::GetCurrentProcessId()) + "-" + src.leaf()));
    if (!::MoveFileExW(source.c_str(), between.c_str(), 0)) {
        detail::throwFromSystem(::GetLastError(), "Name", src.text() + " to " + dst.text(), Missing::Path);
    }
    if (!::MoveFileExW(between.c_str(), target.c_str(), 0)) {
        const DWORD error = ::GetLastError();
        ::MoveFileExW(between.c_str(), source.c_str(), 0);
        detail::throwFromSystem(error, "Name", src.text() + " to " + dst.text(), Missing::Path);
    }
}

bool FileSystem::hardLink(std::string_view from, std::string_view to) {
    const WinPath src = fullPath(from);
    const WinPath dst = fullPath(to);
    existingHost(src, "Link");
    if (detail::isFolder(detail::attributesOf(src))) {
        throw VbError(vberr::kFileNotFound, "Link: " + src.text() + ": a folder, not a file");
    }
    if (src.drive != dst.drive) return false;
    const Resolution target = resolve(dst);
    if (target.found) throw VbError(vberr::kFileAlreadyExists, "Link: " + dst.text() + " already exists");
    if (dst.isRoot() || !target.parentFound) {
        throwMissing(Resolution{target.host, false, false, target.driveReady}, "Link", dst);
    }
    if (!::CreateHardLinkW(detail::systemPath(dst).c_str(), detail::systemPath(src).c_str(), nullptr)) {
        const DWORD error = ::GetLastError();
        // Another volume behind the same letter, FAT or a share without links,
        // a file with the most names it may have.
        if (error == ERROR_NOT_SAME_DEVICE || error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
            error == ERROR_TOO_MANY_LINKS) {
            return false;
        }
        detail::throwFromSystem(error, "Link", src.text() + " to " + dst.text(), Missing::Path);
    }
    return true;
}

void FileSystem::kill(std::string_view pattern) {
    const WinPath wp = fullPath(pattern);
    if (wp.isRoot()) throw VbError(vberr::kFileNotFound, "Kill: " + wp.text() + ": not a file");
    if (!detail::isFolder(detail::attributesOf(wp.parent()))) {
        Resolution folder = resolve(wp.parent());
        folder.parentFound = false;  // the folder itself is missing: path not found
        throwMissing(folder, "Kill", wp);
    }
    const auto entries = dir(wp.text(), attr::kNormal);
    if (entries.empty()) throw VbError(vberr::kFileNotFound, "Kill: " + wp.text() + ": no such file");
    for (const auto& e : entries) {
        const WinPath file = wp.parent().child(e.name);
        if (e.attributes & attr::kReadOnly) throw VbError(vberr::kPathFileAccess, "Kill: " + file.text() + ": read-only");
        if (!::DeleteFileW(detail::systemPath(file).c_str())) {
            detail::throwFromSystem(::GetLastError(), "Kill", file.text());
        }
    }
}

int FileSystem::getAttr(std::string_view path) const {
    const WinPath wp = fullPath(path);
    existingHost(wp, "GetAttr");
    const DWORD a = detail::attributesOf(wp);
    if (a == INVALID_FILE_ATTRIBUTES) detail::throwFromSystem(::GetLastError(), "GetAttr", wp.text());
    return detail::runTimeAttributes(a);
}

void FileSystem::setAttr(std::string_view path, int attributes) {
    const WinPath wp = fullPath(path);
    existingHost(wp, "SetAttr");
    const DWORD bits = static_cast<DWORD>(attributes) &
                       (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (!::SetFileAttributesW(detail::systemPath(wp).c_str(), bits ? bits : FILE_ATTRIBUTE_NORMAL)) {
        detail::throwFromSystem(::GetLastError(), "SetAttr", wp.text());
    }
}

std::int64_t FileSystem::fileLen(std::string_view path) const {
    const WinPath wp = fullPath(path);
    existingHost(wp, "FileLen");
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(detail::systemPath(wp).c_str(), GetFileExInfoStandard, &data)) {
        detail::throwFromSystem(::GetLastError(), "FileLen", wp.text());
    }
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

}  // namespace platform
