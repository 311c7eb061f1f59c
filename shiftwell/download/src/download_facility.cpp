/*
 * Reports a missing download facility to the user: returns true when facilityGap found a gap and
 * it was shown as a status and a message box.
 */
#include "shiftwell/download/download_facility.h"

namespace shiftwell::download {

bool InstallInetControl(RunContext& context, const ClientBuild& client) {
    const auto gap = facilityGap(client);
    if (!gap) {
        return false;
    }
    context.Status(*gap);
    context.MsgBox(facilityMissingText());
    return true;
}

}  // namespace shiftwell::download
