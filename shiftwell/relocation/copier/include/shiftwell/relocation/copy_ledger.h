// The files this run has copied to their destination and found, when the
// copy was made, equal in size and content. A removal deletes a file only
// when the ledger holds it (or it is an upgrade log); everything else stays
// where it is and is reported once as kept.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace shiftwell {

class RunContext;

class CopyLedger {
public:
    // `source`: the full Windows path of the copied file.
    void recordVerified(std::string_view source);
    bool verified(std::string_view source) const;
    std::size_t size() const { return verified_.size(); }

    // Reports a file that stays because no checked copy of it exists:
    // "Kept (not copied): " + path on the processing list and in the log, and
    // in the change report; each path once per run.
    void reportKept(RunContext& context, const std::string& path);

private:
    std::set<std::string> verified_;  // folded full paths
    std::set<std::string> reported_;
};

}  // namespace shiftwell
