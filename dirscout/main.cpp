// Dirscout: shows the folder it is installed in and the default folder of
// that installation's data.
#include <QApplication>
#include <iostream>

#include "common/qt/program_start.h"
#include "dirscout_window.h"

int main(int argc, char** argv) {
    if (common::qt::printUsageIfAsked(common::qt::argumentsAfterName(argc, argv), "Dirscout",
                                      std::cout)) {
        return 0;
    }
    QApplication app(argc, argv);
    common::qt::ProgramStart start = common::qt::startFromCommandLine(
        common::qt::argumentsAfterName(argc, argv), "Dirscout", platform::ownExecutableFolder(),
        std::cerr);
    if (!start.environment) {
        return start.exitCode;
    }
    try {
        dirscout::frmMain window(*start.environment);
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        std::cerr << "Dirscout: " << e.what() << "\n";
        return 1;
    }
}
