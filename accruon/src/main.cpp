// Accruon: converts a file of daily money-market yields into a daily
// price-index file. Usage:
//   accruon [--drive L=DIR]... [--prefix DIR] [--config FILE] INPUT OUTPUT
// The options come first; everything after them, joined by single blanks,
// is the argument text: the input path, one blank, the output path.
#include <exception>
#include <string>
#include <vector>

#include "accruon/message.h"
#include "accruon/run.h"
#include "accruon/user_number_format.h"
#include "platform/environment.h"

int main(int argc, char** argv) {
    try {
        return accruon::runAccruon(platform::programArguments(argc, argv), platform::ownExecutableFolder(),
                                   accruon::userNumberFormat(), accruon::showMessage);
    } catch (const std::exception& e) {
        accruon::showMessage({std::string("Cannot run: ") + e.what()});
        return accruon::kExitFailure;
    }
}
