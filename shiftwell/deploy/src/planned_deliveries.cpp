// What the deployment will write into each installation, told before the
// run so that the space check counts it: the new program files into the
// program folder, the sample rules into the data folder, the help file.
#include "platform/vb_error.h"
#include "shiftwell/deploy/deployment.h"
#include "shiftwell/deploy/sample_rules.h"

namespace shiftwell {

Deliveries Deployment::PlannedDeliveries() {
    using Into = DeliveredFile::Into;
    const std::string& app = context_.programFolder();
    Deliveries deliveries;
    for (const char* name : {"Quorvanta.Exe", "Dirscout.Exe"}) {
        deliveries.files.push_back({app + "\\" + name, Into::ProgramFolder, ""});
    }
    for (const SampleRule& rule : kSampleRules) {
        deliveries.files.push_back({app + rule.file, Into::DataFolder, rule.subfolder});
    }
    try {
        deliveries.helpFileBytes = largestHelpEntry();
    } catch (const platform::VbError&) {
        // An archive that cannot be found counts nothing, as it installs nothing.
    }
    return deliveries;
}

}  // namespace shiftwell
