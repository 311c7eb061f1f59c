// Dirscout: shows the folder it is installed in and the default folder of
// that installation's data.
#include <QApplication>
#include <iostream>

#include "common/qt/message_box.h"
#include "common/qt/program_start.h"
#include "dirscout_window.h"
#include "platform/special_folders.h"

int main(int argc, char** argv) {
    if (common::qt::printUsageIfAsked(common::qt::argumentsAfterName(argc, argv), "Dirscout",
                                      std::cout)) {
        return 0;
    }
    QApplication app(argc, argv);
    common::qt::QtMessageBox box;
    const common::qt::StartMessages messages(
        "Dirscout", std::cerr, common::qt::displayIsThere() ? &box : nullptr);
    common::qt::ProgramStart start = common::qt::startFromCommandLine(
        common::qt::argumentsAfterName(argc, argv), platform::ownExecutableFolder(),
        {platform::csidl::kPersonal}, messages);
    if (!start.environment) {
        return start.exitCode;
    }
    try {
        dirscout::frmMain window(*start.environment);
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        messages.tell(e.what());
        return 1;
    }
}
