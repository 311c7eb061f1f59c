/*
 * Builds the *.GBL warning as one string of two paragraphs separated by a blank line.
 */
#include "shiftwell/assembly/warning_text.h"

namespace shiftwell {

std::string gblWarningText() {
    // The first piece is a std::string, so each following + joins strings instead of adding
    // pointers.
    return std::string(
               " *.GBL files were found in your current installation(s). These files formats have "
               "changed") +
           " in this version of Quorvanta and will not work. You will need to rebuild these files." +
           " They will be deleted if you continue with this installation." + "\r\n\r\n" +
           " Click the Continue Button below to continue upgrade or the Exit Button to quit this "
           "upgrade.";
}

}  // namespace shiftwell
