// The upgrade log QuorvantaUpgrade.Log: the main log in the program's folder
// (opened in the current directory, which stays there) and the log of the
// installation being worked on.
//
// Each log is opened for appending on first use and gets a header at every
// opening:
//     Opened: mm-dd-yyyy  hh:mm:ss
//     ************************
// then one line per write, each ended by CR LF. finish() writes
// "Finished ************************" to the main log and closes it.
//
// A log that cannot be opened or written never stops the caller: the problem
// is handed once to the problem outlet (the processing list) and that log
// takes no more lines; for the installation log, until it is closed (the
// installation changes).
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/files.h"

namespace shiftwell {

inline constexpr char kLogFileName[] = "QuorvantaUpgrade.Log";
inline constexpr char kLogRule[] = "************************";
inline constexpr char kLogClosingLine[] = "Finished ************************";

// The local time now.
std::tm localNow();

// "Opened: 03-14-2008  17:05:09"
std::string logHeaderLine(const std::tm& when);

class UpgradeLog {
public:
    using Clock = std::function<std::tm()>;
    using ProblemOutlet = std::function<void(const std::string&)>;

    UpgradeLog(platform::FileSystem& fs, ProblemOutlet problems, Clock clock = {});

    // Nothing is written while suppressed (a dry run changes nothing on disk).
    void setSuppressed(bool suppressed) { suppressed_ = suppressed; }

    // One line to the main log and, when instPath is not empty, to the log in
    // that folder (opened now if no installation log is open).
    void write(std::string_view text, const std::string& instPath);

    bool installationOpen() const { return inst_.isOpen(); }
    void closeInstallationLog();
    // Closing line and close of the main log, when it is open.
    void finish();

private:
    struct Log {
        platform::TextWriter file;
        bool failed = false;  // reported; takes no more lines
        bool isOpen() const { return file.isOpen(); }
    };

    void open(Log& log, const std::string& path);
    void writeLine(Log& log, std::string_view text);
    void fail(Log& log, const std::string& path, const std::exception& error);

    platform::FileSystem& fs_;
    ProblemOutlet problems_;
    Clock clock_;
    bool suppressed_ = false;
    Log main_;
    Log inst_;
};

}  // namespace shiftwell
