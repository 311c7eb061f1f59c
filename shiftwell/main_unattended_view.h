// The unattended front end's window: processing-list lines on standard
// output as they are added, message boxes as "TITLE: text" lines on standard
// error, the *.GBL warning answered by an option, and the change report
// printed as frmInfo shows it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "shiftwell/run/frm_main.h"
#include "shiftwell/run/phases.h"
#include "shiftwell/run/run_view.h"

namespace shiftwell {

// A box's text on one line: each CR LF becomes " | ".
std::string oneLine(const std::string& text);

class UnattendedView final : public RunView, private common::ListBoxObserver {
public:
    UnattendedView(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    common::ListBoxObserver* listObserver(ListId list) override {
        return list == ListId::Processing ? this : nullptr;
    }
    void messageBox(const std::string& text, const std::string& title) override;

private:
    void lineAdded(std::size_t index, const std::string& text) override;

    std::ostream& out_;
    std::ostream& err_;
};

class UnattendedDialogs final : public RunDialogs {
public:
    UnattendedDialogs(std::ostream& out, std::ostream& err, bool acceptGblDeletion)
        : out_(out), err_(err), accept_(acceptGblDeletion) {}

    void frmWarning(FrmMain& main) override;
    void frmInfo(const std::vector<std::string>& changeList) override;

private:
    std::ostream& out_;
    std::ostream& err_;
    bool accept_;
};

// The text frmWarning shows.
std::string gblWarningText();

}  // namespace shiftwell
