/*
 * UpgradeLog appends text lines to two logs: a main log at kLogFileName and, when a folder is
 * given, a per-installation log in that folder. write opens each log the first time it is needed,
 * then sends every line to both; open stamps a header with the clock's time and a rule before any
 * text. Any error while opening, writing or closing goes to fail, which turns it into one
 * "WriteLog error" message, marks that log failed, drops its file and hands the message to the
 * problem outlet. write skips a failed log from then on; only closeInstallationLog clears the
 * installation log's state. finish writes the closing line, closes the main log, then closes the
 * installation log.
 */
#include "shiftwell/run/upgrade_log.h"

#include <cstdio>
#include <string>

#include "platform/vb_error.h"

namespace shiftwell {
namespace {

// Puts exactly one backslash between folder and file name: "C:\Data" and "C:\Data\" both give
// "C:\Data\" plus kLogFileName. An empty folder gives a backslash followed by the name.
std::string joinedLogPath(const std::string& folder) {
    if (!folder.empty() && folder.back() == '\\') {
        return folder + kLogFileName;
    }
    return folder + "\\" + kLogFileName;
}

}  // namespace

// The default clock: the current time broken down as local time.
std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);  // the C run time's form, arguments swapped
#else
    localtime_r(&now, &local);
#endif
    return local;
}

// Fields run month, day, year; tm_mon counts from 0, so it is printed plus 1, and tm_year counts
// from 1900. With two-digit fields and a four-digit year the line is 28 characters, well inside
// the 48-byte buffer; snprintf cuts off anything longer.
std::string logHeaderLine(const std::tm& when) {
    char text[48];
    std::snprintf(text, sizeof text, "Opened: %02d-%02d-%04d  %02d:%02d:%02d", when.tm_mon + 1,
                  when.tm_mday, when.tm_year + 1900, when.tm_hour, when.tm_min, when.tm_sec);
    return text;
}

// An empty clock falls back to localNow, so clock_ can always be called.
UpgradeLog::UpgradeLog(platform::FileSystem& fs, ProblemOutlet problems, Clock clock)
    : fs_(fs), problems_(std::move(problems)), clock_(clock ? std::move(clock) : Clock(localNow)) {}

void UpgradeLog::write(std::string_view text, const std::string& instPath) {
    // While suppressed, nothing is opened and nothing is written.
    if (suppressed_) {
        return;
    }
    // The failed flag keeps a log that has already failed from being opened again, and so reported
    // again, on every later line.
    if (!main_.isOpen() && !main_.failed) {
        open(main_, kLogFileName);
    }
    // Only opened while it is closed, so once open it keeps its first file even if a later call
    // passes another folder; closeInstallationLog ends it.
    if (!instPath.empty() && !inst_.isOpen() && !inst_.failed) {
        open(inst_, joinedLogPath(instPath));
    }
    // writeLine ignores a log that is not open, so both calls are harmless when there is no
    // installation log or one has failed.
    writeLine(main_, text);
    writeLine(inst_, text);
}

// Append mode keeps the lines of earlier runs. If opening throws, fail handles it and no header is
// written.
void UpgradeLog::open(Log& log, const std::string& path) {
    try {
        log.file = platform::TextWriter::open(fs_, path, platform::TextMode::Append);
    } catch (const std::exception& error) {
        fail(log, path, error);
        return;
    }
    // The header goes through writeLine, so a failure there also marks the log failed and closes
    // it.
    writeLine(log, logHeaderLine(clock_()));
    writeLine(log, kLogRule);
}

// Each line is flushed as soon as it is written. On a write or flush error the log is given up
// through fail.
void UpgradeLog::writeLine(Log& log, std::string_view text) {
    if (!log.isOpen()) {
        return;
    }
    try {
        log.file.writeLine(text);
        log.file.flush();
    } catch (const std::exception& error) {
        fail(log, log.file.name(), error);
    }
}

// Reports the problem once; the log takes no more lines until it is closed.
void UpgradeLog::fail(Log& log, const std::string& path, const std::exception& error) {
    // Reported under the full path when the file system can resolve it, else under the name as
    // passed.
    std::string where = path;
    try {
        where = fs_.fullPathText(path);
    } catch (const std::exception&) {
        // keep the name as given
    }
    std::string message = "WriteLog error: ";
    // A VbError contributes its number and description, other exceptions their what() text, giving
    // "WriteLog error: <number> <description> <path>" or "WriteLog error: <what> <path>".
    if (const auto* vb = dynamic_cast<const platform::VbError*>(&error)) {
        message += std::to_string(vb->number()) + " " + std::string(vb->description());
    } else {
        message += error.what();
    }
    message += " " + where;
    // Marks the log failed, closes it while ignoring close errors, then swaps in an empty
    // TextWriter so isOpen is false from here on.
    log.failed = true;
    if (log.isOpen()) {
        try {
            log.file.close();
        } catch (const std::exception&) {
            // the log is given up anyway
        }
    }
    log.file = platform::TextWriter();
    // With no outlet set, the message is dropped.
    if (problems_) {
        problems_(message);
    }
}

// A close error is reported through fail before the reset. Resetting to Log{} also clears failed,
// so the next write that passes a folder opens a fresh installation log.
void UpgradeLog::closeInstallationLog() {
    if (inst_.isOpen()) {
        try {
            inst_.file.close();
        } catch (const std::exception& error) {
            fail(inst_, inst_.file.name(), error);
        }
    }
    inst_ = Log{};
}

// The closing line is written only to a main log that is open. writeLine can fail and close the
// log, which is why the second isOpen check comes before close.
void UpgradeLog::finish() {
    if (main_.isOpen()) {
        writeLine(main_, kLogClosingLine);
        if (main_.isOpen()) {
            try {
                main_.file.close();
            } catch (const std::exception& error) {
                fail(main_, main_.file.name(), error);
            }
        }
    }
    // Leaves main_.failed as it is, so a main log that failed stays skipped by write after finish.
    main_.file = platform::TextWriter();
    closeInstallationLog();
}

}  // namespace shiftwell
