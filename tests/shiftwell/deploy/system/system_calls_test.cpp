// The deployment's own system calls answer alike on every system: the
// program file read at offsets, the help entry's part file, the unlink of
// one name of a file, and the extracted file's times.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host_path_text.h"
#include "platform/vb_error.h"
#include "shiftwell/deploy/help_part_file.h"
#include "platform/host_name.h"
#include "shiftwell/deploy/program_file_reader.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readWhole;
using testsupport::TempFolder;

// The run time's number of what `call` throws, and the start of its text.
template <typename Call>
std::pair<int, std::string> thrown(Call call, std::size_t textLength) {
    // Returns the VbError's number and the first textLength characters of its detail. If nothing
    // is thrown, it returns {0, "nothing thrown"}. Exceptions of any other type propagate.
    try {
        call();
    } catch (const platform::VbError& error) {
        return {error.number(), error.detail().substr(0, textLength)};
    }
    return {0, "nothing thrown"};
}

TEST(ProgramFileReader, ReadsAtOffsetsAndFewerOnlyAtTheEnd) {
    TempFolder temp;
    const fs::path file = temp.write("quorvanta.exe", "0123456789abcdef");
    // The second argument is the name used in error texts, not the path that is opened.
    shiftwell::ProgramFileReader reader(file, "C:\\Upgrade\\quorvanta.exe");
    EXPECT_EQ(reader.length(), 16);
    struct Case {
        std::size_t want;
        std::uint64_t at;
        std::string got;
    };
    // 16 bytes in all. Reading 6 from offset 10 ends exactly at the end. Reading 10 from 12
    // returns only 4. Offset 16, or any offset past the end, returns 0.
    for (const Case& c : {Case{4, 0, "0123"}, Case{6, 10, "abcdef"}, Case{10, 12, "cdef"}, Case{3, 16, ""},
                          Case{3, 99, ""}}) {
        // Filled with '?' so that shrinking to the returned count drops any byte not read.
        std::string into(c.want, '?');
        into.resize(reader.readAt(into.data(), c.want, c.at));
        EXPECT_EQ(into, c.got) << c.at;
    }
    const std::string missing = "GetEdition: C:\\Upgrade\\gone.exe: ";
    // Opening a missing file throws 53, with a detail starting with "GetEdition:" and the display
    // name.
    EXPECT_EQ(thrown([&] { shiftwell::ProgramFileReader(temp.path() / "gone.exe", "C:\\Upgrade\\gone.exe"); },
                     missing.size()),
              std::make_pair(53, missing));
}

TEST(HelpPartFile, IsPutInPlaceOfAnOlderFileOrLeavesNothingBehind) {
    TempFolder temp;
    const fs::path target = temp.write("Quorvanta_Help_Pro.chm", "older");
    {
        shiftwell::HelpPartFile part(temp.path(), "C:\\Upgrade\\Quorvanta_Help_Pro.chm");
        // The part file is made in the given folder under a hidden ".~qvhelp-" name, not under the
        // target's name.
        EXPECT_EQ(part.host().filename().string().rfind(".~qvhelp-", 0), 0u);
        part.write("new ", 4);
        part.write("help", 4);
        // Two writes append to each other. placeAs puts the part in place of the existing older
        // target.
        part.placeAs(target);
    }
    EXPECT_EQ(readWhole(target), "new help");
    {
        // A part destroyed without placeAs leaves the target as it was. It also leaves no name
        // behind, so the folder holds only the target.
        shiftwell::HelpPartFile part(temp.path(), "C:\\Upgrade\\Quorvanta_Help_Pro.chm");
        part.write("abandoned", 9);
    }
    EXPECT_EQ(readWhole(target), "new help");
    std::size_t names = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp.path())) ++names;
    EXPECT_EQ(names, 1u);

    const std::string put = "Put: C:\\Gone\\Quorvanta_Help_Pro.chm: ";
    // A missing folder throws 76, with a detail starting with "Put:" and the display name.
    EXPECT_EQ(thrown([&] { shiftwell::HelpPartFile(temp.path() / "gone", "C:\\Gone\\Quorvanta_Help_Pro.chm"); },
                     put.size()),
              std::make_pair(76, put));
}

TEST(HostUnlink, RemovesOneNameReadOnlyOrNotAndTheOtherNameKeepsContentAndAttribute) {
    TempFolder temp;
    // Host paths come as UTF-8; the second name lies beyond every ANSI code page.
    for (const std::string name : {"old.dat", "\u03a9mega H\u00e4ndler.dat"}) {
        for (const bool readOnly : {false, true}) {
            // hostPath turns the UTF-8 name into a host path; the Greek and German letters test
            // names outside ANSI.
            const fs::path old = temp.path() / platform::hostPath(name), kept = temp.path() / "new.dat";
            std::ofstream(old, std::ios::binary) << "content";
            // The hard link shares content and permissions with old, so clearing write bits on old
            // also makes kept read-only.
            fs::create_hard_link(old, kept);
            if (readOnly) {
                fs::permissions(old, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                                fs::perm_options::remove);
            }
            // removeHostName returns 0 on success. It must remove the read-only name too, while
            // the other name keeps both its content and its read-only state.
            EXPECT_EQ(platform::removeHostName(platform::hostText(old)), 0) << name << readOnly;
            EXPECT_FALSE(fs::exists(old)) << name << readOnly;
            EXPECT_EQ(readWhole(kept), "content") << name << readOnly;
            const bool writable = (fs::status(kept).permissions() & fs::perms::owner_write) != fs::perms::none;
            EXPECT_EQ(writable, !readOnly);
            // Write permission is restored so that kept can be removed before the next pass.
            fs::permissions(kept, fs::perms::owner_write, fs::perm_options::add);
            fs::remove(kept);
        }
    }
    // A missing name returns ENOENT rather than throwing.
    EXPECT_EQ(platform::removeHostName(platform::hostText(temp.path() / "gone.dat")), ENOENT);
}

TEST(HostFileTimes, TheLastWriteTimeIsTheOneGiven) {
    TempFolder temp;
    const fs::path file = temp.write("Quorvanta_Help_Pro.chm", "help");
    const std::time_t when = 1205487012;  // 2008-03-14 09:30:12 UTC
    shiftwell::setHostFileTimes(file, when);
    // last_write_time uses file_clock; converting it to the system clock gives seconds comparable
    // with time_t.
    const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(file));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count(), when);
}

}  // namespace
