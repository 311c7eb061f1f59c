/*
 * Deployment forwards folder-tree removal to a removal member built from the run context and copy
 * ledger.
 */
#include "shiftwell/deploy/deployment.h"

namespace shiftwell {

Deployment::Deployment(RunContext& context, VerifiedCopier& copier, CopyLedger& ledger)
    : context_(context), copier_(copier), removal_(context, ledger) {}

void Deployment::RemoveFolderTree(const std::string& folder, bool removeAll) {
    removal_.RemoveFolderTree(folder, removeAll);
}

// A report line is both listed and logged.
void Deployment::reportLine(const std::string& text) {
    context_.AddProcessingItem(text);
    context_.WriteLog(text);
}

}  // namespace shiftwell
