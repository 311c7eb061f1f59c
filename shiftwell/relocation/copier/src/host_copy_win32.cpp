/*
 * Windows side of the verified copy. writeChecked creates the hidden temporary, copies the source
 * into it in 1 MiB pieces at explicit offsets, compares both through compareContents, copies the
 * times, flushes the copy and returns its volume serial number. Any failure once the temporary
 * exists closes it and removes its name before rethrowing. takeName clears a copy's hidden mark
 * and moves it over its target. flushFileSystem has nothing left to do because each copy was
 * already flushed when it was written.
 */
#include "host_copy.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "platform/host_name.h"
#include "platform/vb_error.h"

namespace shiftwell::hostcopy {
namespace {

// One piece of the copy and of the comparison. writeChecked sizes both buffers to it, and it fits
// the DWORD length that ReadFile and WriteFile take.
constexpr DWORD kChunk = 1 << 20;

// The UTF-16 path of a host path, with "\" throughout and the prefix that
// lifts the length limit (CopyHosts' paths are full and normalised).
std::wstring wide(const std::string& host) {
    std::wstring text = hostPath(host).wstring();
    std::replace(text.begin(), text.end(), L'/', L'\\');
    // Only a drive-letter path gets the length-lifting prefix, so "C:/A/b" becomes "\\?\C:\A\b".
    // Any other form keeps its text.
    if (text.size() >= 3 && text[1] == L':' && text[2] == L'\\') return L"\\\\?\\" + text;
    return text;
}

[[noreturn]] void fail(const std::string& what) {
    platform::throwFromSystemError(::GetLastError(), "VerifiedCopier", what);
}

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (valid()) ::CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    // Closes early and marks the handle invalid, so the destructor cannot close it a second time.
    void close() {
        if (valid()) ::CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

// Reads up to `want` bytes at `offset`; the count read, or -1.
long long readAt(HANDLE h, char* into, DWORD want, std::uint64_t offset) {
    OVERLAPPED at{};
    // The 64-bit offset goes into OVERLAPPED as two 32-bit halves. For example, 5 GiB
    // (0x140000000) gives OffsetHigh 1 and Offset 0x40000000.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // The end of the file, reported as an error, counts as zero bytes read, which callers take as
    // the source having ended. Any other failure gives -1.
    if (!::ReadFile(h, into, want, &got, &at)) return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return got;
}

bool writeAt(HANDLE h, const char* from, DWORD size, std::uint64_t offset) {
    // WriteFile may put fewer bytes than asked, so the loop writes the rest at the advanced offset
    // until all `size` bytes are down.
    for (DWORD w = 0; w < size;) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset + w);
        at.OffsetHigh = static_cast<DWORD>((offset + w) >> 32);
        DWORD put = 0;
        if (!::WriteFile(h, from + w, size - w, &put, &at)) return false;
        w += put;
    }
    return true;
}

std::uint64_t sizeOf(HANDLE h, const std::string& what) {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(h, &size)) fail(what);
    return static_cast<std::uint64_t>(size.QuadPart);
}

void copyBytes(HANDLE in, HANDLE out, std::uint64_t size, const std::string& what, Buffers buffers) {
    for (std::uint64_t done = 0; done < size;) {
        const DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(kChunk, size - done));
        const long long n = readAt(in, buffers.a.data(), want, done);
        if (n < 0) fail(what);
        if (n == 0) break;  // the source shrank while it was copied: the check below says so
        if (!writeAt(out, buffers.a.data(), static_cast<DWORD>(n), done)) fail(what);
        done += static_cast<std::uint64_t>(n);
    }
}

void compare(HANDLE in, HANDLE out, std::uint64_t size, const std::string& what, Buffers buffers) {
    // Both sizes must still equal the size taken before the copy. A source that grew or shrank
    // meanwhile fails here with 57 before any byte is compared.
    if (sizeOf(in, what) != size || sizeOf(out, what) != size) {
        throw platform::VbError(platform::vberr::kDeviceIo, "FileCopy: " + what + ": the copy's size differs");
    }
    compareContents(
        in, out, size, what, buffers,
        [](HANDLE h, char* into, std::size_t want, std::uint64_t at) {
            return readAt(h, into, static_cast<DWORD>(want), at);
        },
        [&what] { fail(what); });
}

}  // namespace

Copied writeChecked(const std::string& sourceHost, const std::string& temp, const std::string& source,
                    const std::string& target, const CopyFault& fault, Buffers buffers) {
    buffers.a.resize(kChunk);
    buffers.b.resize(kChunk);
    // The attributes are read once, for this folder check and for the read-only mark given to the
    // copy. When they cannot be read, CreateFileW below reports the error.
    const DWORD attributes = ::GetFileAttributesW(wide(sourceHost).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw platform::VbError(platform::vberr::kFileNotFound, "FileCopy: " + source + ": a folder");
    }
    // Full sharing, so others may read, write, rename or delete the source while it is copied.
    Handle in(::CreateFileW(wide(sourceHost).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in.valid()) fail(source);
    const std::wstring tempPath = wide(temp);
    // CREATE_NEW fails on an existing name instead of overwriting it. No sharing keeps every other
    // opener out while the copy is written and checked.
    Handle out(::CreateFileW(tempPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!out.valid()) {
        platform::throwFromSystemError(::GetLastError(), "FileCopy", target, platform::Missing::Path);
    }
    try {
        // Taken once, before the fault hook; copyBytes and compare both work to this number.
        const std::uint64_t size = sizeOf(in.get(), source);
        if (fault) {
            if (const int err = fault(source)) platform::throwFromErrno(err, "VerifiedCopier", target);
        }
        copyBytes(in.get(), out.get(), size, target, buffers);
        compare(in.get(), out.get(), size, target, buffers);
        FILETIME accessed, written;
        if (::GetFileTime(in.get(), nullptr, &accessed, &written)) {
            ::SetFileTime(out.get(), nullptr, &accessed, &written);
        }
        // The system has no flush of a whole file system for a user: each
        // copy is flushed before it may take its name.
        if (!::FlushFileBuffers(out.get())) fail(target);
        BY_HANDLE_FILE_INFORMATION info;
        if (!::GetFileInformationByHandle(out.get(), &info)) fail(target);
        // The copy keeps its hidden mark beside read-only, and takeName clears only the hidden
        // bit.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            FILE_BASIC_INFO basic{};
            basic.FileAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY;
            ::SetFileInformationByHandle(out.get(), FileBasicInfo, &basic, sizeof basic);
        }
        // The volume serial number is the device by which commit() groups pending copies.
        return Copied{size, info.dwVolumeSerialNumber};
    } catch (...) {
        // The temporary was opened without sharing, so the handle is closed first, or removing the
        // name would fail.
        out.close();
        removeName(temp);
        throw;
    }
}

bool link(const std::string& sourceHost, const std::string& temp) {
    // CreateHardLinkW takes the new name first, then the existing file. It fails across volumes,
    // and the caller then copies byte by byte.
    return ::CreateHardLinkW(wide(temp).c_str(), wide(sourceHost).c_str(), nullptr) != 0;
}

// Each copy was already flushed in writeChecked, and a hard-linked name adds no data.
bool flushFileSystem(const std::string& /*file*/) { return true; }

bool takeName(const std::string& temp, const std::string& target, bool copy) {
    const std::wstring from = wide(temp);
    if (copy) {
        // The copy shows from here on: its hidden mark goes as it takes its name.
        const DWORD a = ::GetFileAttributesW(from.c_str());
        if (a == INVALID_FILE_ATTRIBUTES) return false;
        const DWORD shown = a & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
        // A copy left with no attribute bits gets FILE_ATTRIBUTE_NORMAL, the value that stands for
        // none.
        if (!::SetFileAttributesW(from.c_str(), shown == 0 ? FILE_ATTRIBUTE_NORMAL : shown)) return false;
    }
    // WRITE_THROUGH returns only once the move is on disk; REPLACE_EXISTING replaces an existing
    // target.
    return ::MoveFileExW(from.c_str(), wide(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
           0;
}

bool removeName(const std::string& host) { return platform::removeHostName(host) == 0; }

std::string processNumber() { return std::to_string(::GetCurrentProcessId()); }

}  // namespace shiftwell::hostcopy
