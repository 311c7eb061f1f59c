// Tallyscript: writes the batch file that runs the yield-to-price converter
// with the full paths of its files on this computer.
#include <QApplication>
#include <iostream>

#include "common/qt/message_box.h"
#include "common/qt/program_start.h"
#include "tallyscript_window.h"

int main(int argc, char** argv) {
    if (common::qt::printUsageIfAsked(common::qt::argumentsAfterName(argc, argv), "Tallyscript",
                                      std::cout)) {
        return 0;
    }
    QApplication app(argc, argv);
    common::qt::ProgramStart start = common::qt::startFromCommandLine(
        common::qt::argumentsAfterName(argc, argv), "Tallyscript",
        platform::ownExecutableFolder(), std::cerr);
    if (!start.environment) {
        return start.exitCode;
    }
    try {
        common::qt::QtMessageBox messages;
        tallyscript::frmMain window(*start.environment, messages);
        if (!window.open()) {
            return 0;
        }
        return app.exec();
    } catch (const std::exception& e) {
        std::cerr << "Tallyscript: " << e.what() << "\n";
        return 1;
    }
}
