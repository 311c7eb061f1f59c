// The start of a windowed program of the suite: the shared options on its
// command line (what Qt left of it), the environment built from them, and
// what the program says while it starts.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/qt/message_box.h"
#include "platform/environment.h"

namespace common::qt {

struct ProgramStart {
    // Absent when the program ends at once with `exitCode` (after a message).
    std::optional<platform::Environment> environment;
    int exitCode = 0;
};

// Where a program's start-up messages go: each is a line "<program>: <text>"
// on standard error and, when a display is there, also a message box titled
// with the program's name (as Accruon does), so that a program started from
// a desktop never ends without a word.
class StartMessages {
public:
    // `box` is null when no display is there (see displayIsThere()).
    StartMessages(std::string_view programName, std::ostream& err, MessageBox* box);
    void tell(const std::string& text) const;
    const std::string& programName() const { return programName_; }

private:
    std::string programName_;
    std::ostream& err_;
    MessageBox* box_;
};

// True when Qt shows windows on a display (not on the offscreen or minimal
// platform). Needs the QApplication.
bool displayIsThere();

// Prints the usage when `args` ask for it (--help, -h) and says so; asked
// before the window system starts, so it works without a display.
bool printUsageIfAsked(const std::vector<std::string>& args, std::string_view programName,
                       std::ostream& out);

// `args` are the arguments after the program's name; the program's folder is
// `programHostFolder` (normally platform::ownExecutableFolder()). A bad
// command line or settings file is told and ends the start with 2. Folders
// the program needs (its own and `specialFolders`, csidl numbers) on drives
// that are not mapped are told too, and the program goes on.
ProgramStart startFromCommandLine(const std::vector<std::string>& args,
                                  const std::filesystem::path& programHostFolder,
                                  const std::vector<int>& specialFolders,
                                  const StartMessages& messages);

// The arguments Qt left in argc/argv, without the program's name.
std::vector<std::string> argumentsAfterName(int argc, char** argv);

}  // namespace common::qt
