// Shiftwell's main window frmMain: the widgets over the run core (FrmMain)
// and the window core (WindowCore). Every handler here turns an operator's
// action into one call of the cores; the cores call back through RunView
// and WindowView to change what is shown.
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "common/qt/message_box.h"
#include "platform/environment.h"
#include "qt_run_dialogs.h"
#include "shiftwell/window/layout_rules.h"
#include "shiftwell/window/window_core.h"
#include "shiftwell/window/window_view.h"
#include "shiftwell/run/frm_main.h"
#include "shiftwell/run/run_view.h"
#include "shiftwell/assembly/run_assembly.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace common::qt {
class ListBoxWidget;
}

namespace shiftwell::ui {

class FolderListWidget;

// The main window's inner size at design, in twips: as wide as the
// instructions and status lines, as high as the status line's bottom (the
// outer design size 11496 x 7464 adds a Windows frame around it).
inline constexpr int kMainInnerWidth = 11415;
inline constexpr int kMainInnerHeight = 7455;

struct WindowOptions {
    // Message boxes; the real one when null.
    common::qt::MessageBox* messageBox = nullptr;
    // Timer1's interval; tests shorten it.
    int timer1Milliseconds = kTimer1Milliseconds;
    std::string programName = "Shiftwell";
    UpgradeLog::Clock clock = {};
};

class frmMain : public QWidget, public RunView, public WindowView {
public:
    // `env` must outlive the window. The run's phases are plugged in here;
    // then Form_Load starts the program.
    frmMain(platform::Environment& env, WindowOptions options, QWidget* parent = nullptr);
    ~frmMain() override;

    FrmMain& core() { return *main_; }
    WindowCore& window() { return *window_; }
    QtRunDialogs& dialogs() { return dialogs_; }
    // Start-up; false when the program ends at once.
    bool Form_Load();
    // The layout rules, as on every resize that is not a minimise.
    void Form_Resize();
    const ControlPlaces& places() const { return places_; }
    // Pixels where the design had one: more than 1 when this machine's fonts
    // need more room than the design gave a caption (set at start-up).
    double scale() const { return scale_; }
    QWidget* control(Control control) const;
    QLabel* label(LabelId label) const;
    // The download dialog while it is open.
    QDialog* downloadDialog() const;

    // --- RunView -------------------------------------------------------------
    const common::TextMeasurer& measurer(ListId list) override;
    void statusChanged(const std::string& text) override;
    void labelChanged(LabelId label, const std::string& text) override;
    void selectedLabelLook(bool error) override;
    void continueInstallEnabled(bool enabled) override;
    void messageBox(const std::string& text, const std::string& title) override;
    void busyPointer(bool busy) override;
    void doEvents() override;
    void mainWindowClosed() override;

    // --- WindowView ----------------------------------------------------------
    void controlChanged(Control control, ControlState state) override;
    void folderListChanged(const std::string& path) override;
    void focus(Control control) override;
    void autoFindLook(AutoFindLook look) override;
    void optionChosen(bool autoMode) override;
    void instructionsChanged(const std::string& text) override;
    void captionChanged(const std::string& text) override;
    void timerEnabled(bool enabled) override;
    void showDownloadDialog(std::string& sfrmMsg) override;
    void unloadDownloadDialog() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void makeControls();
    void connectEvents();
    void placeControls();
    void fitCaptions();
    common::qt::ListBoxWidget* list(ListId list) const;

    platform::Environment& env_;
    WindowOptions options_;
    common::qt::QtMessageBox realBox_;
    common::qt::MessageBox* box_;
    QtRunDialogs dialogs_;
    FolderList folders_;
    std::array<QWidget*, kControlCount> controls_{};
    ControlPlaces places_ = DesignPlaces();
    double scale_ = 1.0;
    QTimer Timer1;
    bool busy_ = false;
    bool closing_ = false;
    // Made after the widgets, whose fonts measure the lists' lines.
    std::unique_ptr<common::TextMeasurer> processingWidths_;
    std::unique_ptr<FrmMain> main_;
    std::unique_ptr<WindowCore> window_;
    // The run's phases, as both front ends assemble them (gone before main_).
    std::unique_ptr<RunAssembly> assembly_;
};

}  // namespace shiftwell::ui
