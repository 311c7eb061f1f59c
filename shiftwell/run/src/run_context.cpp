// The progress channel, the window facilities the phases use, and the file
// routines fileExist, DirectoryExist and RestoreAppDir.
#include "shiftwell/run/run_context.h"

#include <cstdio>
#include <utility>

#include "common/folders.h"
#include "platform/vb_error.h"

namespace shiftwell {

// An empty clock falls back to localNow. The log gets the same clock_ and sends each problem it
// meets to the processing list through AddProcessingItem.
RunContext::RunContext(platform::FileSystem& fs, const platform::SpecialFolders& special,
                       std::string programFolder, RunView& view, UpgradeLog::Clock clock)
    : lstProcessing(view.measurer(ListId::Processing)),
      fs_(fs),
      special_(special),
      programFolder_(std::move(programFolder)),
      view_(view),
      clock_(clock ? std::move(clock) : UpgradeLog::Clock(localNow)),
      log_(
          fs, [this](const std::string& problem) { AddProcessingItem(problem); }, clock_) {
    // Changes to the processing list are passed on to the view's observer for that list.
    lstProcessing.setObserver(view.listObserver(ListId::Processing));
    // One empty element is the starting form that AddChangeItem and runUpgrade's check of
    // ChangeList[0] expect.
    ChangeList.assign(1, std::string());
}

// tm_year counts years from 1900 and tm_mon counts months from 0, hence the +1900 and +1. The
// 96-byte buffer leaves room even for field values out of their usual range.
std::string RunContext::nowText() const {
    const std::tm when = clock_();
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", when.tm_year + 1900,
                  when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    return text;
}

// --- progress channel -------------------------------------------------------

void RunContext::AddProcessingItem(std::string text) {
    common::AddListItem(lstProcessing, std::move(text));
}

void RunContext::Status(std::string text) {
    lblStatus_ = std::move(text);
    view_.statusChanged(lblStatus_);
}

// Every log line is written with the current m_InstPath passed alongside.
void RunContext::WriteLog(std::string_view text) { log_.write(text, m_InstPath); }

// Report reaches all three channels: the processing list, the status line and the log.
// ListAndStatus below is the same without the log.
void RunContext::Report(const std::string& text) {
    AddProcessingItem(text);
    Status(text);
    WriteLog(text);
}

void RunContext::ListAndStatus(const std::string& text) {
    AddProcessingItem(text);
    Status(text);
}

// The message box also records the text as a problem of the run, and the normal pointer comes back
// so the box can be answered.
void RunContext::ReportFailure(const std::string& text) {
    Report(text);
    MsgBox(text);
    BusyPointer(false);
}

void RunContext::AddChangeItem(std::string text) {
    // The report starts as one empty element; its first entry takes index 0.
    if (ChangeList.empty()) {
        ChangeList.emplace_back();
    }
    const std::size_t last = ChangeList.size() - 1;
    // Only a lone empty element is overwritten. For example, {""} plus "A" gives {"A"}, and then
    // "B" gives {"A","B"}. An empty first text leaves {""}, so the next entry overwrites it as
    // well.
    if (!ChangeList[last].empty() || last > 0) {
        ChangeList.push_back(std::move(text));
    } else {
        ChangeList[0] = std::move(text);
    }
}

// --- window facilities -------------------------------------------------------

void RunContext::MsgBox(const std::string& text, const std::string& title) {
    // The box text becomes the run's latest problem; programFileRefused reads that latest problem
    // as the failure text.
    record_.problem(text);
    view_.messageBox(text, title);
}

void RunContext::BusyPointer(bool busy) { view_.busyPointer(busy); }

void RunContext::DoEvents() { view_.doEvents(); }

void RunContext::SetLabel(LabelId label, std::string text) {
    // Any label other than CurrentlySelected sets the AutoFind caption.
    std::string& caption =
        label == LabelId::CurrentlySelected ? lblCurrentlySelected_ : lblAutoFind_;
    caption = std::move(text);
    view_.labelChanged(label, caption);
}

// --- file routines -----------------------------------------------------------

bool RunContext::fileExist(std::string_view path) {
    // An error from the listing is shown only on the status line and counts as "not there". A
    // caller such as GetNextDestNumber therefore takes an unreadable name as free.
    try {
        return !fs_.dir(path, platform::attr::kNormal).empty();
    } catch (const platform::VbError& error) {
        Status("Error in fileExist: " + std::to_string(error.number()));
        return false;
    }
}

bool RunContext::DirectoryExist(std::string_view path) {
    try {
        return !fs_.dir(path, platform::attr::kDirectory).empty();
    } catch (const platform::VbError& error) {
        Status("Error in DirectoryExist: " + std::to_string(error.number()));
        return false;
    }
}

void RunContext::RestoreAppDir() {
    std::string current = fs_.curDir();
    // A trailing "\" is added before the comparison. The match is exact and case-sensitive, so any
    // other spelling of the same folder still leads to a change of directory.
    if (current.empty() || current.back() != '\\') {
        current += '\\';
    }
    if (current == m_AppPath) {
        return;
    }
    try {
        // If this fails, the current directory stays as it is; only the error number is shown.
        fs_.setCurrentDirectory(m_AppPath);
    } catch (const platform::VbError& error) {
        Status("Error in RestoreAppDir: " + std::to_string(error.number()));
    }
}

// --- folders -----------------------------------------------------------------

std::string RunContext::GetSpecialFolder(int csidl) const {
    return common::GetSpecialFolder(special_, csidl);
}

std::string RunContext::GetExeName(std::string_view path) const {
    return common::GetExeName(path, programFolder_);
}

}  // namespace shiftwell
