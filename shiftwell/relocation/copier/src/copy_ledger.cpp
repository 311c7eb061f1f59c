/*
 * Records checked copies and kept-file reports in sets of case-folded full paths, so spellings of
 * one path that differ only in letter case count as one file.
 */
#include "shiftwell/relocation/copy_ledger.h"

#include "platform/win_path.h"
#include "shiftwell/run/run_context.h"

namespace shiftwell {

void CopyLedger::recordVerified(std::string_view source) {
    verified_.insert(platform::foldCase(source));
}

bool CopyLedger::verified(std::string_view source) const {
    return verified_.count(platform::foldCase(source)) != 0;
}

void CopyLedger::reportKept(RunContext& context, const std::string& path) {
    // A path already reported, in any letter case, returns here with no second report.
    if (!reported_.insert(platform::foldCase(path)).second) {
        return;
    }
    const std::string text = "Kept (not copied): " + path;
    context.AddProcessingItem(text);
    context.WriteLog(text);
    context.AddChangeItem(text);
    context.record().keptBack(path, "no checked copy of it exists", text);
}

}  // namespace shiftwell
