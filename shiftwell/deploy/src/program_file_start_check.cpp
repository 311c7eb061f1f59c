// VerifyProgramFile: the new Quorvanta.Exe in Shiftwell's folder, read and
// checked once at the start of a run, before anything changes, and held for
// every installation. A file that is missing, cannot be read or does not
// verify ends the run there: no installation gets a new database beside its
// old program file.
#include <utility>

#include "platform/vb_error.h"
#include "shiftwell/deploy/deployment.h"

namespace shiftwell {
namespace {

constexpr char kRoutine[] = "VerifyProgramFile error: ";
constexpr char kNothingChanged[] = " Nothing has been changed.";

}  // namespace

bool Deployment::VerifyProgramFile() {
    program_.reset();
    const std::string folder = context_.programFolder();
    const std::string source = folder + (folder.ends_with('\\') ? "" : "\\") + "Quorvanta.Exe";
    const auto refuse = [this](const std::string& cause) {
        context_.ReportFailure(kRoutine + cause + kNothingChanged);
        return true;
    };
    if (!context_.fileExist(source)) {
        return refuse("The file Quorvanta.Exe is missing from the folder " + folder + ".");
    }
    ProgramFileVerification verification;
    try {
        verification = VerifyProgramFileAt(context_.fs(), source, context_.signingKeys());
    } catch (const platform::VbError& error) {
        return refuse("The file " + source + " cannot be read: error " + std::to_string(error.number()) + " (" +
                      std::string(error.description()) + ").");
    }
    if (!verification.file) {
        return refuse("The file " + source + " could not be verified: " + verification.problem + ".");
    }
    program_ = std::move(verification.file);
    return false;
}

}  // namespace shiftwell
