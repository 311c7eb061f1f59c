// Renders every window of the suite on a real X server and saves a grab of
// each as a PNG, for a reviewer to look at:
//
//   shiftwell_screenshots OUTDIR DISTDIR     (run by scripts/screenshots under Xvfb)
//
// Shiftwell's window at start-up, searching, with the installations found,
// in manual mode and running (under the *.GBL warning); the download
// dialog, frmWarning, frmInfo, Dirscout and Tallyscript, all over a sandbox
// machine built as mkworld builds it.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "dirscout_window.h"
#include "folder_list_widget.h"
#include "frm_info.h"
#include "frm_main_window.h"
#include "frm_warning.h"
#include "tallyscript_window.h"
#include "world/standard_world.h"

namespace {

using shiftwell::Control;

// Its show does nothing, so any message a window raises during the scripted run neither appears
// nor waits for an answer.
class SilentBox final : public common::qt::MessageBox {
public:
    void show(QWidget*, const std::string&, const std::string&) override {}
};

// Grabs a window into folder_/NAME.png and prints the path on success. A failed grab is reported
// on standard error and only sets failed, so the run goes on; main turns failed into exit status
// 1.
class Shooter {
public:
    explicit Shooter(std::filesystem::path folder) : folder_(std::move(folder)) {}

    void operator()(QWidget& window, const char* name) {
        // The window is raised and events are pumped for 400 ms, in slices of at most 50 ms, so
        // pending paints and layout land before the grab.
        window.raise();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 400) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        // The grab takes the screen area of frameGeometry from the root window (id 0), so the
        // frame is included, along with anything still lying on top of it.
        const QRect frame = window.frameGeometry();
        const QPixmap shot =
            window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        const std::filesystem::path file = folder_ / (std::string(name) + ".png");
        if (shot.isNull() || !shot.save(QString::fromStdString(file.string()), "PNG")) {
            std::fprintf(stderr, "shiftwell_screenshots: cannot grab %s\n", name);
            failed = true;
            return;
        }
        std::printf("%s\n", file.string().c_str());
    }

    bool failed = false;

private:
    std::filesystem::path folder_;
};

// findChild searches all descendants by object name and gives nullptr when none matches.
QPushButton* button(QWidget& window, const char* name) {
    return window.findChild<QPushButton*>(QString::fromUtf8(name));
}

void shiftwellWindow(platform::Environment& env, const std::filesystem::path& newProgram,
                     Shooter& shoot) {
    // boxes must outlive window, since options hands the window its address.
    SilentBox boxes;
    shiftwell::ui::WindowOptions options;
    options.messageBox = &boxes;
    options.timer1Milliseconds = 1500;
    shiftwell::ui::frmMain window(env, options);
    window.Form_Load();
    window.show();
    shoot(window, "shiftwell-start-up");

    // Queued before the click, because a timer fires only while an event loop runs, whether inside
    // the click's handling or in a later processEvents. When it fires it shoots the download
    // dialog if one is open, then copies the sample into the program folder.
    QTimer::singleShot(300, [&] {
        if (QWidget* dialog = window.downloadDialog()) shoot(*dialog, "shiftwell-download-dialog");
        // The file arrives as if downloaded; Timer1 finds it.
        window.core().fs().fileCopy(newProgram.string(), window.core().m_AppPath + "Quorvanta.Exe");
    });
    static_cast<QPushButton*>(window.control(Control::cmdUpdate))->click();

    auto* drives = static_cast<QComboBox*>(window.control(Control::Drive1));
    // Drive items carry the drive letter's character code as data; emitting activated stands in
    // for a user's pick, which setCurrentIndex alone does not signal.
    const int d = drives->findData(QVariant(static_cast<int>('D')));
    drives->setCurrentIndex(d);
    emit drives->activated(d);
    bool searching = false;
    // A zero-interval timer polls the label while the search runs. On the first text starting with
    // the D:\Trading search path it stops and takes one shot; the flag keeps it to one even if
    // another tick is already queued.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString text = static_cast<QLabel*>(window.control(Control::lblAutoFind))->text();
        if (!searching && text.startsWith(QStringLiteral("Searching Path: d:\\Trading"))) {
            searching = true;
            watch.stop();
            shoot(window, "shiftwell-auto-searching");
        }
    });
    watch.start();
    window.window().setEventPacing(std::chrono::nanoseconds(0));  // a small drive: every entry
    static_cast<QPushButton*>(window.control(Control::cmdStartAuto))->click();
    // Stops the watcher in case the search never showed that path.
    watch.stop();
    auto* found = static_cast<QListWidget*>(window.control(Control::lstAutoPaths));
    // Every found installation is checked so that the shot shows them all selected.
    for (int row = 0; row < found->count(); ++row) {
        found->setCurrentRow(row);
        found->item(row)->setCheckState(Qt::Checked);
    }
    shoot(window, "shiftwell-auto-found");

    static_cast<QAbstractButton*>(window.control(Control::optManual))->click();
    auto* dir = static_cast<shiftwell::ui::FolderListWidget*>(window.control(Control::Dir1));
    // Each step looks for its path among the rows the previous double-click left: into Stocks,
    // back up to Trading, then into Quorvanta.
    for (const char* path : {"D:\\Trading", "D:\\Trading\\Stocks", "D:\\Trading", "D:\\Trading\\Quorvanta"}) {
        for (int row = 0; row < dir->count(); ++row) {
            if (dir->pathOfRow(row) == path) emit dir->itemDoubleClicked(dir->item(row));
        }
    }
    shoot(window, "shiftwell-manual");

    static_cast<QAbstractButton*>(window.control(Control::optAuto))->click();
    // The hook handles each dialog the run shows. frmWarning gets the running window and itself
    // shot, then Continue is clicked; any other dialog is taken as the end of the run, shot, and
    // closed with Exit.
    window.dialogs().whenShown = [&](QDialog& dialog) {
        if (dialog.objectName() == QStringLiteral("frmWarning")) {
            shoot(window, "shiftwell-running");
            shoot(dialog, "shiftwell-frmWarning");
            button(dialog, "cmdContinue")->click();
        } else {
            shoot(window, "shiftwell-run-finished");
            button(dialog, "cmdExit")->click();
        }
    };
    static_cast<QPushButton*>(window.control(Control::cmdContinueInstall))->click();
    // Clearing the hook keeps later dialogs from reaching a lambda whose captured references end
    // with this function.
    window.dialogs().whenShown = nullptr;
}

void changeReport(Shooter& shoot) {
    shiftwell::ui::frmInfo dialog({"C:\\Program Files\\Quorvanta-01-Stocks",
                                   "C:\\users\\operator\\Documents\\Quorvanta-01-Stocks",
                                   "C:\\users\\operator\\Documents\\Data\\CLCDATA"});
    dialog.show();
    shoot(dialog, "shiftwell-frmInfo");
}

}  // namespace

int main(int argc, char** argv) {
    // Status 2 marks a wrong command line, 1 a failure during the run.
    if (argc != 3) {
        std::fprintf(stderr, "Usage: shiftwell_screenshots OUTDIR DISTDIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    const std::filesystem::path out = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(out);
    // A temporary sandbox machine, laid out by the same standard world spec built from DISTDIR.
    world::Sandbox box = world::Sandbox::create("screenshots");
    world::buildWorld(box, world::standardWorldSpec(std::filesystem::absolute(argv[2])));
    // The delivered sample of the new program file, as if downloaded.
    std::ifstream sample(std::filesystem::absolute(argv[2]) / "sample-download" / "Quorvanta.Exe",
                         std::ios::binary);
    // The sample is placed on drive D; its host path is what the timer in shiftwellWindow copies
    // into the program folder.
    box.writeFile("D:\\Downloads\\Quorvanta.Exe",
                  std::string(std::istreambuf_iterator<char>(sample), {}));
    const std::filesystem::path newProgram = box.host("D:\\Downloads\\Quorvanta.Exe");
    Shooter shoot(out);
    try {
        // Shiftwell's environment is rooted at C:\Upgrade inside the sandbox.
        platform::Environment env = platform::makeEnvironment(box.options(), box.host("C:\\Upgrade"));
        shiftwellWindow(env, newProgram, shoot);
        changeReport(shoot);

        dirscout::frmMain dirscout(env);
        dirscout.show();
        button(dirscout, "cmdGetDirscout")->click();
        shoot(dirscout, "dirscout");
        dirscout.close();

        // Tallyscript gets its own environment rooted at the Documents Data folder, which is
        // created first so that the root exists.
        const std::string data = world::defaultDocumentsFolder() + "\\Data";
        box.makeFolder(data);
        platform::Environment dataEnv = platform::makeEnvironment(box.options(), box.host(data));
        SilentBox boxes;
        tallyscript::frmMain tally(dataEnv, boxes);
        tally.open();
        shoot(tally, "tallyscript");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "shiftwell_screenshots: %s\n", error.what());
        return 1;
    }
    return shoot.failed ? 1 : 0;
}
