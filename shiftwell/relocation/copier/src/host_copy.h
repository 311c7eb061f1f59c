// The host's side of a verified copy: the steps whose system calls differ
// between Linux and Windows (host_copy_posix.cpp, host_copy_win32.cpp).
// Paths are host paths in UTF-8, as CopyHosts gives them. Failures throw
// platform::VbError with the run time's numbers, the same on both systems
// for the same fault.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host_path_text.h"
#include "platform/vb_error.h"
#include "shiftwell/relocation/verified_copy.h"

namespace shiftwell::hostcopy {

// A host path's text (UTF-8) and back.
using platform::hostPath;
using platform::hostText;

// The copier's two buffers, sized by the copy.
struct Buffers {
    std::vector<char>& a;
    std::vector<char>& b;
};

// Reads the first `size` bytes of `in` and `out` piece by piece (pieces of
// the buffers' size) through `readAt(file, into, want, at)`, which gives the
// count read or a negative number after a read error (then `readFailed()`
// throws); 57 where the two differ or one ends early.
template <class File, class ReadAt, class ReadFailed>
void compareContents(File in, File out, std::uint64_t size, const std::string& what, Buffers buffers,
                     ReadAt readAt, ReadFailed readFailed) {
    for (std::uint64_t at = 0; at < size;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffers.a.size(), size - at));
        const long long a = readAt(in, buffers.a.data(), want, at);
        const long long b = readAt(out, buffers.b.data(), want, at);
        if (a < 0 || b < 0) readFailed();
        if (a != b || a == 0 || std::memcmp(buffers.a.data(), buffers.b.data(), static_cast<std::size_t>(a)) != 0) {
            throw platform::VbError(platform::vberr::kDeviceIo, "FileCopy: " + what + ": the copy's content differs");
        }
        at += static_cast<std::uint64_t>(a);
    }
}

struct Copied {
    std::uint64_t size = 0;    // the bytes copied
    std::uint64_t volume = 0;  // the file system the copy lies on
};

// Copies the file `sourceHost` into the new file `temp` (made here, hidden;
// it must not exist), reads both back and compares them, and gives the copy
// the source's times and read-only state. `source` and `target` (Windows
// paths) name the files in errors; `fault`, when set, is asked with
// `source` before the bytes are written and fails the copy with the errno
// value it returns. On every failure the temporary file is gone again:
// 53 the source is a folder, 61 disk full, 57 a read error or a copy that
// differs from its source.
Copied writeChecked(const std::string& sourceHost, const std::string& temp, const std::string& source,
                    const std::string& target, const CopyFault& fault, Buffers buffers);

// Gives the file `sourceHost` the second name `temp` (a hard link; a
// symbolic link is followed). False, with nothing made, where no link can be.
bool link(const std::string& sourceHost, const std::string& temp);

// Makes everything written on the file system that holds `file` durable;
// false when that cannot be done (the copies there are dropped).
bool flushFileSystem(const std::string& file);

// Renames `temp` onto `target`, replacing a file of that name; `copy`: the
// temporary is a copy writeChecked made (on Windows it is hidden until it
// takes its name), not a second name of its source.
bool takeName(const std::string& temp, const std::string& target, bool copy);

// Removes a name (platform::removeHostName: a read-only file keeps that
// mark under its other names); false when it stays.
bool removeName(const std::string& host);

// This process's number, which keeps the temporary names of two runs apart.
std::string processNumber();

}  // namespace shiftwell::hostcopy
