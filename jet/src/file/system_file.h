// A file of the system, read and written at offsets: the only place where
// jet calls the system's file functions. One implementation per system,
// chosen at build time (system_file_posix.cpp: open, pread, pwrite, fsync;
// system_file_win32.cpp: CreateFileW, ReadFile and WriteFile at offsets,
// FlushFileBuffers). Paths are UTF-8. A failure gives the system's reason
// as text ("No such file or directory"), in the same words on both systems
// for the failures they share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace jet {

class SystemFile {
public:
    enum class Mode {
        Read,       // an existing file, for reading
        ReadWrite,  // an existing file, for reading and writing
    };

    SystemFile() = default;
    ~SystemFile();
    SystemFile(SystemFile&& other) noexcept;
    SystemFile& operator=(SystemFile&& other) noexcept;
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;

    // Opens an existing file. Others may read, write, rename and remove it
    // meanwhile, as on POSIX.
    static SystemFile open(const std::string& path, Mode mode, std::string& reason);
    // Creates the file, or empties an existing one, for reading and writing.
    static SystemFile create(const std::string& path, std::string& reason);
    // Creates a new file for reading and writing whose name is `name` with
    // its last six characters ("XXXXXX") replaced so that no file of that
    // name exists; `name` becomes the name used. Everyone may read it, its
    // owner write it.
    static SystemFile createUnique(std::string& name, std::string& reason);

    bool isOpen() const;

    // One read at the offset: the bytes read (0 at the end of the file), or
    // -1 with the reason.
    int64_t readAt(uint64_t offset, std::span<uint8_t> out, std::string& reason);
    // One write at the offset: the bytes written, or -1 with the reason.
    int64_t writeAt(uint64_t offset, std::span<const uint8_t> bytes, std::string& reason);
    // The pieces one after another from the offset, in as few writes as the
    // system takes: the bytes written, or -1 with the reason.
    int64_t writeAt(uint64_t offset, std::span<const std::span<const uint8_t>> pieces,
                    std::string& reason);
    bool truncate(uint64_t size, std::string& reason);

    // The file's first bytes in memory, shared with the file: what is
    // stored there is the file's content for every process at once (it
    // survives the death of this one without a system call per store) and
    // reaches the disk at flush(). Released before the file is closed.
    class Mapping {
    public:
        Mapping() = default;
        ~Mapping();
        Mapping(Mapping&& other) noexcept;
        Mapping& operator=(Mapping&& other) noexcept;
        Mapping(const Mapping&) = delete;
        Mapping& operator=(const Mapping&) = delete;

        size_t size() const { return size_; }
        // The pieces one after another from the offset (within the size);
        // a store as the fault hook sees a write. False with the reason.
        bool store(size_t offset, std::span<const std::span<const uint8_t>> pieces, std::string& reason);
        // What was stored reaches the disk (the file's flush follows it;
        // the fault hook sees that one).
        bool flush(std::string& reason);

    private:
        friend class SystemFile;
        void release();
        uint8_t* address_ = nullptr;
        size_t size_ = 0;
#ifdef _WIN32
        void* section_ = nullptr;  // the file mapping object's HANDLE
#endif
    };
    // Maps the first `size` bytes, growing the file to that size when it is
    // shorter. An empty mapping with the reason on failure.
    Mapping map(size_t size, std::string& reason);
    // Everything written reaches the disk.
    bool flush(std::string& reason);
    // Closes the file; false with the reason when the system reports a
    // failure of an earlier write.
    bool close(std::string& reason);

    // Puts `from` in the place of `to`, replacing it.
    static bool rename(const std::string& from, const std::string& to, std::string& reason);
    static void remove(const std::string& path);
    // The folder holding `path` records its entries (a file just created
    // there) on the disk: fsync of the folder on POSIX; on Windows the
    // file system keeps its folders itself.
    static bool flushFolderOf(const std::string& path, std::string& reason);

    // Faults for the crash tests, at the seam with the system: a hook asked
    // before every write, truncate and flush of any SystemFile. It may let
    // the call through, fail it (with the reason "Input/output error", as a
    // failing disk gives) or, for a write, let only its first half through
    // (a short write, as the system may make). The hook may also end the
    // process itself. Not set outside tests.
    enum class Operation { Write, Truncate, Flush };
    enum class Fault { None, Fail, ShortWrite };
    using FaultHook = Fault (*)(Operation);
    static void setFaultHook(FaultHook hook) { faultHook_ = hook; }

    // A file with a second name (a hard link) gets a content of its own:
    // a copy under a hidden name beside it, flushed, renamed into its place.
    // The other name keeps the old content. False with the reason of the
    // step that failed (the file is then as it was).
    static bool giveOwnContent(const std::string& path, std::string& reason);

private:
    static Fault faultAt(Operation operation) { return faultHook_ != nullptr ? faultHook_(operation) : Fault::None; }
    static inline FaultHook faultHook_ = nullptr;
    // The words of the failure a Fault::Fail stands for.
    static constexpr const char* kFaultReason = "Input/output error";
    // The host's calls behind writeAt, truncate and flush (one backend per
    // system); the public ones ask the fault hook first
    // (system_file_faults.cpp).
    int64_t hostWriteAt(uint64_t offset, std::span<const uint8_t> bytes, std::string& reason);
    int64_t hostWriteAt(uint64_t offset, std::span<const std::span<const uint8_t>> pieces, std::string& reason);
    bool hostTruncate(uint64_t size, std::string& reason);
    bool hostFlush(std::string& reason);

#ifdef _WIN32
    explicit SystemFile(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;  // a HANDLE; null when closed
#else
    explicit SystemFile(int fd) : fd_(fd) {}
    int fd_ = -1;
#endif
};

}  // namespace jet
