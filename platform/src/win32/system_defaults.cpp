// The drives, special folders and program file as Windows has them.
#include <windows.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/environment.h"
#include "platform/host_path_text.h"
#include "platform/special_folders.h"
#include "system_defaults.h"
#include "system_error.h"
#include "wide.h"

namespace platform {

namespace fs = std::filesystem;

// The drives are the system's here; --drive maps a letter onto a folder
// (the test world's drives), --prefix is refused.
const char* const kPlatformOptionsHelp =
    "  --drive L=DIR      drive letter L stands for folder DIR (repeatable)\n"
    "  --config FILE      settings file (default: shiftwell.ini in the program's folder)\n";

namespace detail {

DriveMap systemDrives(const PlatformOptions& options, const Settings&) {
    // [drives] in the settings is for the imitation over Linux; a settings
    // file written there still loads here, and its drives are not used.
    if (options.prefix) {
        // A Wine prefix has no meaning here, so the option stops the run instead of being ignored.
        throw std::runtime_error("--prefix names a Wine prefix for the drives over Linux; on Windows the drives are the system's");
    }
    DriveMap map;
    // Folders given with --drive are added first, ahead of the system's own letters.
    for (const auto& [letter, dir] : options.drives) map.add(letter, hostPath(dir));
    const DWORD mask = ::GetLogicalDrives();
    // Bit i of the mask stands for letter 'A' + i: a mask of 0b1100 yields C and D.
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (1u << i))) continue;
        const char letter = static_cast<char>('A' + i);
        const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
        // A letter whose root is not a valid folder is skipped.
        if (::GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) continue;
        map.add(letter, fs::path(root));
    }
    return map;
}

const char* const kHoldingDriveHint = "give the folder a drive letter (map the network share it lies on)";

std::string missingDriveHint(char letter) {
    return "connect the disk or map the network drive " + std::string(1, letter) + ":";
}

std::string defaultSpecialFolder(int id) {
    const KNOWNFOLDERID* folder = nullptr;
    switch (id) {
        case csidl::kProgramFiles: folder = &FOLDERID_ProgramFiles; break;
        case csidl::kPersonal: folder = &FOLDERID_Documents; break;
        case csidl::kSystem: folder = &FOLDERID_System; break;
        // An id outside the three known ones gives an empty text.
        default: return {};
    }
    wchar_t* path = nullptr;
    std::string out;
    // The path is freed on success and on failure; CoTaskMemFree does nothing with null.
    if (SUCCEEDED(::SHGetKnownFolderPath(*folder, KF_FLAG_DEFAULT, nullptr, &path)) && path) out = toUtf8(path);
    ::CoTaskMemFree(path);
    while (out.size() > 3 && out.back() == '\\') out.pop_back();
    return out;
}

}  // namespace detail

std::string hostUserName() {
    wchar_t name[257];
    DWORD size = sizeof name / sizeof name[0];
    // On success size counts the terminating null, so size - 1 characters form the name, and size
    // 1 means an empty name; both failure and an empty name give "user".
    if (::GetUserNameW(name, &size) && size > 1) return detail::toUtf8(std::wstring_view(name, size - 1));
    return "user";
}

fs::path ownExecutableFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        // A result equal to the buffer size means the name was cut short, so the buffer doubles
        // (260, then 520) and the call is repeated.
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            throw std::runtime_error("cannot find the program's own file: " + detail::systemMessage(::GetLastError()));
        }
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return fs::path(buffer).parent_path();
}

std::vector<std::string> programArguments(int, char**) {
    int count = 0;
    // argc and argv are not used: the command line is read again as UTF-16, so arguments outside
    // the ANSI code page keep their characters. Entry 0, the program, is skipped below.
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        throw std::runtime_error("cannot read the command line: " +
                                 detail::systemMessage(::GetLastError()));
    }
    std::vector<std::string> texts;
    for (int i = 1; i < count; ++i) texts.push_back(detail::toUtf8(wide[i]));
    ::LocalFree(wide);
    return texts;
}

void prepareStandardStreams() {
    // The streams are flushed before the mode change so that pending output is written under the
    // old mode. Binary mode stops "\n" from becoming "\r\n".
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Static, so only the first call records the code page, and a later call cannot record UTF-8
    // as the one to restore. 0 means there is no console, and the atexit restore is registered
    // only when the switch succeeded.
    static const UINT before = ::GetConsoleOutputCP();
    if (before != 0 && before != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        std::atexit([] { ::SetConsoleOutputCP(before); });
    }
}

}  // namespace platform
