/*
 * Implements SystemFile on Windows handles. CreateFileW opens with every sharing flag, and
 * ReadFile and WriteFile take their offset from an OVERLAPPED. SetFileInformationByHandle,
 * FlushFileBuffers, CreateFileMappingW and MapViewOfFile back truncate, flush and map. Paths go
 * from UTF-8 to UTF-16 through wide, and error codes become the POSIX build's words through
 * reasonOf, so both builds report alike. createUnique and giveOwnContent give the mkstemp and
 * hard-link copy behaviour of the POSIX build with these same calls.
 */
#include "file/system_file.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <random>
#include <vector>

namespace jet {

namespace {

// Paths are UTF-8; the system takes UTF-16. An empty text for a path that
// is not UTF-8.
std::wstring wide(const std::string& text) {
    // An empty text stays empty. MB_ERR_INVALID_CHARS makes bytes that are not UTF-8 fail the
    // count, and that failure also gives an empty text, which openHandle reports as an invalid
    // name.
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return {};
    // The first call counted the UTF-16 units; the second fills exactly that many.
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        result.data(), length);
    return result;
}

// The reason of a failure, in the words the POSIX build gives for the same
// fault; the system's own text for the others.
std::string reasonOf(DWORD error) {
    // Failures both systems share get the strerror words of the POSIX build, so callers and tests
    // see one text.
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
            return "No such file or directory";
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return "Permission denied";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return "Device or resource busy";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return "File exists";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "No space left on device";
        case ERROR_FILE_TOO_LARGE:
            return "File too large";
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return "Cannot allocate memory";
        case ERROR_DIRECTORY:
            return "Is a directory";
        case ERROR_TOO_MANY_OPEN_FILES:
            return "Too many open files";
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE:
            return "Input/output error";
        default:
            break;
    }
    // Other codes take the system's message, trimmed of trailing line breaks, spaces and full
    // stops, with the number appended in parentheses. When there is no message, the result is
    // "system error (n)".
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string result;
    if (length > 0 && text != nullptr) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                             nullptr, nullptr);
        result.resize(static_cast<size_t>(size > 0 ? size : 0));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), result.data(), size, nullptr,
                            nullptr);
        while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ' ||
                                   result.back() == '.')) {
            result.pop_back();
        }
    }
    if (text != nullptr) LocalFree(text);
    return (result.empty() ? std::string("system error") : result) + " (" + std::to_string(error) + ")";
}

std::string lastReason() { return reasonOf(GetLastError()); }

HANDLE handleOf(void* h) { return static_cast<HANDLE>(h); }

// Every handle lets others read, write, rename and remove the file meanwhile, matching the POSIX
// behaviour the header promises.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens through CreateFileW; the handle or null with the reason.
void* openHandle(const std::string& path, DWORD access, DWORD disposition, std::string& reason) {
    const std::wstring name = wide(path);
    if (name.empty()) {
        reason = reasonOf(ERROR_INVALID_NAME);
        return nullptr;
    }
    HANDLE h = CreateFileW(name.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        reason = lastReason();
        return nullptr;
    }
    return h;
}

// OVERLAPPED carries the 64-bit offset in two halves, so each ReadFile and WriteFile is positioned
// as pread and pwrite are.
OVERLAPPED at(uint64_t offset) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    o.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return o;
}

// At most this much per ReadFile / WriteFile (their counts are 32 bits).
constexpr size_t kLargestTransfer = size_t{1} << 30;

// One WriteFile at the offset: the bytes written, or -1 with the reason.
int64_t writeOnce(void* handle, uint64_t offset, std::span<const uint8_t> bytes, std::string& reason) {
    OVERLAPPED o = at(offset);
    DWORD put = 0;
    // One call moves at most 1 GiB. A larger span is written in part, and the returned count tells
    // the caller so.
    const auto wanted = static_cast<DWORD>(std::min(bytes.size(), kLargestTransfer));
    // A success with zero bytes written for a nonempty span counts as failure. When the system
    // left no error code, the reason is ERROR_WRITE_FAULT's "Input/output error".
    if (WriteFile(handleOf(handle), bytes.data(), wanted, &put, &o) && (put > 0 || wanted == 0)) return put;
    reason = put == 0 && GetLastError() == ERROR_SUCCESS ? reasonOf(ERROR_WRITE_FAULT) : lastReason();
    return -1;
}

}  // namespace

SystemFile::~SystemFile() {
    if (handle_ != nullptr) CloseHandle(handleOf(handle_));
}

SystemFile::SystemFile(SystemFile&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

SystemFile& SystemFile::operator=(SystemFile&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) CloseHandle(handleOf(handle_));
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

SystemFile SystemFile::open(const std::string& path, Mode mode, std::string& reason) {
    const DWORD access = mode == Mode::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    return SystemFile(openHandle(path, access, OPEN_EXISTING, reason));
}

SystemFile SystemFile::create(const std::string& path, std::string& reason) {
    return SystemFile(openHandle(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, reason));
}

SystemFile SystemFile::createUnique(std::string& name, std::string& reason) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Takes the same template as mkstemp: a name ending in six X's, else "Invalid argument" as on
    // POSIX.
    if (name.size() < 6 || name.compare(name.size() - 6, 6, "XXXXXX") != 0) {
        reason = "Invalid argument";
        return SystemFile();
    }
    std::random_device seed;
    std::mt19937 random(seed());
    // sizeof counts the terminating null, so indices 0 to sizeof - 2 cover the 62 letters and
    // digits.
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = name.size() - 6; i < name.size(); ++i) name[i] = kLetters[pick(random)];
        std::string why;
        // CREATE_NEW fails when the name exists, so a handle means the file is new. Only such a
        // collision tries again with fresh letters, up to 100 times.
        void* h = openHandle(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, why);
        if (h != nullptr) return SystemFile(h);
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
            reason = why;
            return SystemFile();
        }
    }
    reason = reasonOf(ERROR_FILE_EXISTS);
    return SystemFile();
}

bool SystemFile::isOpen() const { return handle_ != nullptr; }

int64_t SystemFile::readAt(uint64_t offset, std::span<uint8_t> out, std::string& reason) {
    OVERLAPPED o = at(offset);
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min(out.size(), kLargestTransfer));
    if (ReadFile(handleOf(handle_), out.data(), wanted, &got, &o)) return got;
    const DWORD error = GetLastError();
    // A positioned ReadFile at or past the end fails with ERROR_HANDLE_EOF; that becomes 0, as
    // pread gives.
    if (error == ERROR_HANDLE_EOF) return 0;
    reason = reasonOf(error);
    return -1;
}

int64_t SystemFile::hostWriteAt(uint64_t offset, std::span<const uint8_t> bytes, std::string& reason) {
    return writeOnce(handle_, offset, bytes, reason);
}

int64_t SystemFile::hostWriteAt(uint64_t offset, std::span<const std::span<const uint8_t>> pieces,
                                std::string& reason) {
    // The system's gathering write asks for unbuffered, page-aligned
    // buffers; the pieces go one after another instead.
    int64_t total = 0;
    for (std::span<const uint8_t> piece : pieces) {
        const int64_t put = writeOnce(handle_, offset + static_cast<uint64_t>(total), piece, reason);
        // A failure after some pieces reports the bytes already written, like a short write; only
        // a failure on the first piece gives -1.
        if (put < 0) return total > 0 ? total : -1;
        total += put;
        // A short piece ends the loop, so no later piece is written after a gap.
        if (static_cast<size_t>(put) < piece.size()) break;
    }
    return total;
}

bool SystemFile::hostTruncate(uint64_t size, std::string& reason) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    // Sets the end of the file directly, growing or cutting it, without using a file pointer.
    if (SetFileInformationByHandle(handleOf(handle_), FileEndOfFileInfo, &end, sizeof end)) return true;
    reason = lastReason();
    return false;
}

SystemFile::Mapping SystemFile::map(size_t size, std::string& reason) {
    Mapping mapping;
    const auto wanted = static_cast<uint64_t>(size);
    // A section larger than the file grows the file to the section's size, which map promises.
    HANDLE section = CreateFileMappingW(handleOf(handle_), nullptr, PAGE_READWRITE,
                                        static_cast<DWORD>(wanted >> 32),
                                        static_cast<DWORD>(wanted & 0xFFFFFFFFu), nullptr);
    if (section == nullptr) {
        reason = lastReason();
        return mapping;
    }
    // The view covers the first size bytes. The section handle is kept in the mapping and closed
    // by release.
    void* address = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, size);
    if (address == nullptr) {
        reason = lastReason();
        CloseHandle(section);
        return mapping;
    }
    mapping.address_ = static_cast<uint8_t*>(address);
    mapping.size_ = size;
    mapping.section_ = section;
    return mapping;
}

void SystemFile::Mapping::release() {
    if (address_ != nullptr) UnmapViewOfFile(address_);
    if (section_ != nullptr) CloseHandle(handleOf(section_));
    address_ = nullptr;
    section_ = nullptr;
    size_ = 0;
}

bool SystemFile::Mapping::flush(std::string& reason) {
    if (address_ == nullptr || FlushViewOfFile(address_, size_)) return true;
    reason = lastReason();
    return false;
}

bool SystemFile::hostFlush(std::string& reason) {
    if (FlushFileBuffers(handleOf(handle_))) return true;
    reason = lastReason();
    return false;
}

bool SystemFile::close(std::string& reason) {
    void* h = handle_;
    handle_ = nullptr;
    // The handle is forgotten first, so the destructor does not try a failed CloseHandle again.
    if (h == nullptr || CloseHandle(handleOf(h))) return true;
    reason = lastReason();
    return false;
}

bool SystemFile::rename(const std::string& from, const std::string& to, std::string& reason) {
    // MOVEFILE_REPLACE_EXISTING replaces to, as rename does on POSIX. MOVEFILE_WRITE_THROUGH
    // returns only once the move is on the disk.
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    reason = lastReason();
    return false;
}

void SystemFile::remove(const std::string& path) { DeleteFileW(wide(path).c_str()); }

bool SystemFile::flushFolderOf(const std::string& /*path*/, std::string& /*reason*/) {
    // NTFS records a new file's folder entry in its own log; a folder
    // cannot be flushed through a handle opened without backup rights.
    return true;
}

bool SystemFile::giveOwnContent(const std::string& path, std::string& reason) {
    std::string why;
    SystemFile original(openHandle(path, GENERIC_READ, OPEN_EXISTING, why));
    if (!original.isOpen()) return true;  // opening it for writing says why
    BY_HANDLE_FILE_INFORMATION info{};
    // If its information cannot be read, or it has a single name, or it is a folder, there is
    // nothing to do: the function returns true.
    if (!GetFileInformationByHandle(handleOf(original.handle_), &info) || info.nNumberOfLinks <= 1 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return true;
    }
    // The hidden name beside it: "." + its name + ".own-XXXXXX" (UTF-8, cut
    // at the last separator).
    const size_t cut = path.find_last_of("\\/:");
    const size_t nameAt = cut == std::string::npos ? 0 : cut + 1;
    std::string temporary = path.substr(0, nameAt) + "." + path.substr(nameAt) + ".own-XXXXXX";
    SystemFile copy = createUnique(temporary, reason);
    if (!copy.isOpen()) return false;
    std::vector<uint8_t> buffer(1 << 20);
    bool ok = true;
    // Copies 1 MiB at a time until readAt returns 0 at the end; -1, or a write of no bytes, clears
    // ok. The writes go through writeAt, so the fault hook can fail them.
    for (uint64_t offset = 0; ok;) {
        const int64_t got = original.readAt(offset, buffer, reason);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (int64_t done = 0; ok && done < got;) {
            const int64_t put = copy.writeAt(offset + static_cast<uint64_t>(done),
                                             std::span<const uint8_t>(buffer.data() + done,
                                                                      static_cast<size_t>(got - done)),
                                             reason);
            ok = put > 0;
            done += put;
        }
        offset += static_cast<uint64_t>(got);
    }
    // The copy is flushed only when all went well. close runs either way: it is written first so
    // that it is not skipped, and its failure clears ok.
    ok = ok && copy.flush(reason);
    ok = copy.close(reason) && ok;
    original.close(why);
    ok = ok && rename(temporary, path, reason);
    // On any failure the copy is removed and path keeps its old content. The file's other names
    // keep the old content in every case.
    if (!ok) remove(temporary);
    return ok;
}

}  // namespace jet
