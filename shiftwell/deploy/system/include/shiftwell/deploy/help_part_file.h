// The hidden file a help entry streams into beside the name it gets once it
// is whole (".~qvhelp-<process id>.part"), and the extracted file's times:
// the system's own calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

namespace shiftwell {

class HelpPartFile {
public:
    // Creates (or empties) the part file in `folder`. `name` is the Windows
    // name of the file it becomes, which errors name: platform::VbError
    // ("Put", a missing folder as 76) when it cannot be created.
    HelpPartFile(const std::filesystem::path& folder, std::string name);
    // Closes it, and removes it unless it was put in place.
    ~HelpPartFile();
    HelpPartFile(const HelpPartFile&) = delete;
    HelpPartFile& operator=(const HelpPartFile&) = delete;

    void write(const char* bytes, std::size_t count);  // platform::VbError ("Put")
    // Closes it and gives it the name `target`, in place of any file there:
    // platform::VbError ("Name") when it cannot be renamed.
    void placeAs(const std::filesystem::path& target);

    const std::filesystem::path& host() const { return host_; }

private:
    void closeHandle();

    std::filesystem::path host_;
    std::string name_;
    std::intptr_t handle_;  // a file descriptor, or a Windows HANDLE
    bool open_ = false;
    bool placed_ = false;
};

// The file's last-access and last-write times, and its creation time where
// the system keeps one, set to `when`; they stay as they are when the file
// cannot be opened for this.
void setHostFileTimes(const std::filesystem::path& host, std::time_t when);

}  // namespace shiftwell
