// The unattended front end's window: processing-list lines on standard
// output as they are added, status texts as "Status: text" and message boxes
// as "TITLE: text" lines on standard error, the *.GBL warning answered by an
// option, and the change report printed as frmInfo shows it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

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
    void statusChanged(const std::string& text) override;
    void messageBox(const std::string& text, const std::string& title) override;

private:
    void lineAdded(std::size_t index, const std::string& text) override;

    std::ostream& out_;
    std::ostream& err_;
};

// How the *.GBL warning is answered without a window.
enum class GblAnswer {
    Exit,      // the operator did not accept the deletion
    Continue,  // --accept-gbl-deletion
    DryRun,    // a dry run: says where a real run would stop, then plans as after Continue
};

class UnattendedDialogs final : public RunDialogs {
public:
    UnattendedDialogs(std::ostream& out, std::ostream& err, GblAnswer answer)
        : out_(out), err_(err), answer_(answer) {}

    WarningChoice frmWarning() override;
    void frmInfo(const std::vector<std::string>& changeList) override;

private:
    std::ostream& out_;
    std::ostream& err_;
    GblAnswer answer_;
};

}  // namespace shiftwell
