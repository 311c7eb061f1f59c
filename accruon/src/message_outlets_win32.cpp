// Messages on Windows: the system's beep and message box; standard error
// takes UTF-16 when it is a console and the bytes of the line otherwise.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "accruon/message.h"
#include "message_outlets.h"

namespace accruon {

namespace {

std::wstring decoded(UINT codePage, DWORD flags, std::string_view text) {
    const int size = ::MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

}  // namespace

std::wstring messageBoxText(std::string_view text) {
    if (text.empty()) return {};
    std::wstring wide = decoded(CP_UTF8, MB_ERR_INVALID_CHARS, text);
    if (wide.empty()) wide = decoded(CP_ACP, 0, text);
    return wide;
}

namespace outlets {

void beep() { ::MessageBeep(MB_OK); }

void writeErrorLine(std::string_view line) {
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (err != nullptr && err != INVALID_HANDLE_VALUE && ::GetConsoleMode(err, &mode)) {
        const std::wstring wide = messageBoxText(line) + L"\r\n";
        DWORD written = 0;
        ::WriteConsoleW(err, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    // A file or a pipe gets the same bytes as over Linux.
    _setmode(_fileno(stderr), _O_BINARY);
    std::string withEnd(line);
    withEnd += '\n';
    std::fwrite(withEnd.data(), 1, withEnd.size(), stderr);
    std::fflush(stderr);
}

// A service's window station has no desktop that anyone sees: a box there
// would wait for ever.
bool onDesktop() {
    USEROBJECTFLAGS flags{};
    const HWINSTA station = ::GetProcessWindowStation();
    if (station == nullptr ||
        !::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) {
        return true;
    }
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

void showMessageBox(std::string_view text) {
    const std::wstring title = messageBoxText(kProgramName);
    ::MessageBoxW(nullptr, messageBoxText(text).c_str(), title.c_str(), MB_OK | MB_TASKMODAL);
}

}  // namespace outlets

}  // namespace accruon
