// runProgram and runShell on Windows: CreateProcessW with the standard
// streams in files. runShell takes the simple commands the tests write for
// a POSIX shell (words, 'quoted' words) and runs them without a shell.
#include "test_support/program_run.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <stdexcept>

#include "test_support/temp_folder.h"

namespace testsupport {

namespace {

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// One argument as the C run time of the child splits its command line.
std::wstring commandLineWord(const std::wstring& word) {
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

// The environment block of the child: ours without DISPLAY and
// WAYLAND_DISPLAY, with the changes.
std::wstring childEnvironment(const std::map<std::string, std::string>& changes) {
    std::wstring block;
    wchar_t* all = GetEnvironmentStringsW();
    for (const wchar_t* e = all; e != nullptr && *e != L'\0'; e += wcslen(e) + 1) {
        const std::wstring entry = e;
        const std::string name = narrow(entry.substr(0, entry.find(L'=', 1)));
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || changes.count(name)) continue;
        block += entry;
        block += L'\0';
    }
    if (all != nullptr) FreeEnvironmentStringsW(all);
    for (const auto& [name, value] : changes) {
        block += wide(name + "=" + value);
        block += L'\0';
    }
    block += L'\0';
    return block;
}

HANDLE inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE h = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("runProgram: cannot open " + narrow(path));
    return h;
}

// The words of a simple command written for a POSIX shell: blanks part
// words; '...' quotes everything, "..." and \ quote as the shell does.
// Anything a shell would interpret (pipes, lists, expansions) is refused.
std::vector<std::string> shellWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '\'') {
            const size_t end = line.find('\'', i + 1);
            if (end == std::string::npos) throw std::runtime_error("runShell: unclosed ' in " + line);
            word += line.substr(i + 1, end - i - 1);
            i = end;
            inWord = true;
        } else if (c == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '$' || line[i] == '`') throw std::runtime_error("runShell: needs a POSIX shell: " + line);
                if (line[i] == '\\' && i + 1 < line.size() && std::string("\"\\$`").find(line[i + 1]) != std::string::npos) ++i;
                word += line[i];
            }
            if (i >= line.size()) throw std::runtime_error("runShell: unclosed \" in " + line);
            inWord = true;
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
            inWord = true;
        } else if (std::string("|&;<>()$`*?[~#=").find(c) != std::string::npos && !(c == '=' && inWord)) {
            throw std::runtime_error("runShell: needs a POSIX shell: " + line);
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    if (words.empty()) throw std::runtime_error("runShell: no command in " + line);
    return words;
}

}  // namespace

ProgramResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingFolder,
                         const std::map<std::string, std::string>& environment) {
    TempFolder capture;
    HANDLE in = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = inheritable((capture.path() / "out").wstring(), GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritable((capture.path() / "err").wstring(), GENERIC_WRITE, CREATE_ALWAYS);

    std::wstring commandLine = commandLineWord(program.wstring());
    for (const std::string& argument : arguments) commandLine += L" " + commandLineWord(wide(argument));
    std::wstring environmentBlock = childEnvironment(environment);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const std::wstring folder = workingFolder.wstring();
    const bool hasFolder = program.has_parent_path();
    const std::wstring application = program.wstring();
    BOOL started = FALSE;
    DWORD startError = 0;
    // Wine under heavy load now and then fails a start with an internal
    // error; a second attempt starts the program.
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        if (attempt > 0) Sleep(500);
        started = CreateProcessW(hasFolder ? application.c_str() : nullptr, commandLine.data(), nullptr, nullptr,
                                 TRUE, CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environmentBlock.data(),
                                 folder.c_str(), &startup, &process);
        startError = started ? 0 : GetLastError();
        if (startError != ERROR_INTERNAL_ERROR) break;
    }
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
        throw std::runtime_error("runProgram: cannot start " + program.string() + ": error " +
                                 std::to_string(startError));
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    ProgramResult result;
    // An exception status (0xC0000005 and the like) is no exit.
    result.status = code >= 0xC0000000u ? -1 : static_cast<int>(code);
    result.out = readWhole(capture.path() / "out");
    result.err = readWhole(capture.path() / "err");
    return result;
}

ProgramResult runShell(const std::string& commandLine) {
    std::vector<std::string> words = shellWords(commandLine);
    const std::string program = words.front();
    words.erase(words.begin());
    return runProgram(program, words, std::filesystem::current_path());
}

}  // namespace testsupport
