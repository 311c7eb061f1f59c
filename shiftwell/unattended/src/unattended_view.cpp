/*
 * Sends the window's status lines, message boxes and dialogs to two streams for the headless front
 * end: status, messages and warnings go to err_, while list lines and the change list go to out_.
 * oneLine flattens CRLF pairs so every message fits on one line, and the warning dialog answers
 * from answer_ instead of asking.
 */
#include "shiftwell/unattended/unattended_view.h"

#include "shiftwell/assembly/warning_text.h"

namespace shiftwell {

std::string oneLine(const std::string& text) {
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a full CRLF pair is replaced, so "a\r\nb" becomes "a | b"; a lone CR or LF is
        // copied as it is.
        if (text.compare(i, 2, "\r\n") == 0) {
            line += " | ";
            ++i;
        } else {
            line += text[i];
        }
    }
    return line;
}

void UnattendedView::statusChanged(const std::string& text) {
    err_ << "Status: " << text << std::endl;
}

void UnattendedView::messageBox(const std::string& text, const std::string& title) {
    err_ << title << ": " << oneLine(text) << std::endl;
}

void UnattendedView::lineAdded(std::size_t /*index*/, const std::string& text) {
    out_ << text << std::endl;
}

WarningChoice UnattendedDialogs::frmWarning() {
    err_ << "Warning !!!: " << oneLine(gblWarningText()) << std::endl;
    switch (answer_) {
        case GblAnswer::Continue:
            return WarningChoice::Continue;
        // A dry run answers Continue so that the plan printed next is the one a real Continue
        // would carry out.
        case GblAnswer::DryRun:
            err_ << "Dry run: a real run stops here unless Continue is chosen "
                    "(--accept-gbl-deletion); the plan below is the one after Continue."
                 << std::endl;
            return WarningChoice::Continue;
        case GblAnswer::Exit:
            break;
    }
    return WarningChoice::Exit;
}

void UnattendedDialogs::frmInfo(const std::vector<std::string>& changeList) {
    out_ << "Below is a list of the folders and files that have been changed." << '\n';
    // An empty first entry suppresses the whole list, leaving only the heading.
    if (!changeList.empty() && !changeList[0].empty()) {
        for (const std::string& entry : changeList) {
            out_ << entry << '\n';
        }
    }
    // The lines end with '\n', which does not flush, so the stream is flushed once here.
    out_.flush();
}

}  // namespace shiftwell
