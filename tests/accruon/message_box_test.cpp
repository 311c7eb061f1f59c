// The system's message box on Windows: its text, and the box the built
// program shows where a desktop is.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "accruon/message.h"
#include "test_support/program_run.h"
#include "test_support/temp_folder.h"

namespace accruon {
namespace {

TEST(MessageBoxText, IsUtf16OfTheUtf8TextAndTheCodePagesOtherwise) {
    EXPECT_EQ(messageBoxText("Bad Path or syntax. "), L"Bad Path or syntax. ");
    EXPECT_EQ(messageBoxText("Bad Path or syntax. File Not Found C:\\Data\\\xCF\x89mega.txt"),
              L"Bad Path or syntax. File Not Found C:\\Data\\\x03C9mega.txt");
    EXPECT_EQ(messageBoxText(""), L"");
    // A byte of a yield file that is no UTF-8 stays one character.
    const std::wstring fromFile = messageBoxText("the yield \"5\xE9\" is not a number");
    EXPECT_EQ(fromFile.size(), 30u);
    EXPECT_EQ(fromFile.substr(0, 12), L"the yield \"5");
    EXPECT_NE(fromFile[12], L'\0');
}

// Whether this process can make a window: not under Wine without a display.
bool windowsCanBeShown() {
    const HWND probe = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (probe == nullptr) return false;
    ::DestroyWindow(probe);
    return true;
}

// The message box titled "Accruon" of another process, waited for.
HWND waitForBox(std::future<testsupport::ProgramResult>& run) {
    for (int i = 0; i < 600; ++i) {
        if (const HWND box = ::FindWindowW(L"#32770", L"Accruon")) return box;
        if (run.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready) return nullptr;
    }
    return nullptr;
}

TEST(SystemMessageBox, TheProgramShowsItsMessageInTheSystemsBoxAndWaits) {
    if (!windowsCanBeShown()) GTEST_SKIP() << "no desktop here to show a window on (Wine without a display)";
    const testsupport::TempFolder temp;
    const std::filesystem::path program = temp.path() / "accruon.exe";
    std::filesystem::copy_file(ACCRUON_PROGRAM, program);
    const char* display = std::getenv("DISPLAY");
    std::map<std::string, std::string> environment;
    if (display != nullptr) environment["DISPLAY"] = display;  // Wine's windows need it

    std::future<testsupport::ProgramResult> run = std::async(std::launch::async, [&] {
        return testsupport::runProgram(program, {"\xCF\x89mega.txt", "out.txt"}, temp.path(), environment);
    });
    const HWND box = waitForBox(run);
    ASSERT_NE(box, nullptr) << "no box appeared";
    wchar_t text[256] = {};
    ::GetDlgItemTextW(box, 0xFFFF, text, 256);  // the box's text
    EXPECT_EQ(std::wstring(text), L"Bad Path or syntax. File Not Found \x03C9mega.txt");
    EXPECT_EQ(run.wait_for(std::chrono::seconds(1)), std::future_status::timeout) << "the program did not wait";
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);

    const testsupport::ProgramResult result = run.get();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Accruon: Bad Path or syntax. File Not Found \xCF\x89mega.txt\n");
}

}  // namespace
}  // namespace accruon
