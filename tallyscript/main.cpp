// Tallyscript: writes the batch file that runs the yield-to-price converter
// with the full paths of its files on this computer.
#include <QApplication>
#include <iostream>

#include "common/qt/message_box.h"
#include "common/qt/program_start.h"
#include "platform/special_folders.h"
#include "tallyscript_window.h"

int main(int argc, char** argv) {
    if (common::qt::printUsageIfAsked(common::qt::argumentsAfterName(argc, argv), "Tallyscript",
                                      std::cout)) {
        return 0;
    }
    QApplication app(argc, argv);
    common::qt::QtMessageBox box;
    const common::qt::StartMessages messages(
        "Tallyscript", std::cerr, common::qt::displayIsThere() ? &box : nullptr);
    common::qt::ProgramStart start = common::qt::startFromCommandLine(
        common::qt::argumentsAfterName(argc, argv), platform::ownExecutableFolder(),
        {platform::csidl::kPersonal}, messages);
    if (!start.environment) {
        return start.exitCode;
    }
    try {
        tallyscript::frmMain window(*start.environment, box);
        if (!window.open()) {
            return 0;
        }
        return app.exec();
    } catch (const std::exception& e) {
        messages.tell(e.what());
        return 1;
    }
}
