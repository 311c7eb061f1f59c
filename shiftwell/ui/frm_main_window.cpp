/*
 * frmMain builds the main window's widgets and keeps each in controls_ under its Control value. It
 * turns every widget signal into one call on WindowCore, and it implements RunView and WindowView
 * so the cores can change what is shown. The constructor's order matters: controls, then the
 * measurer for the processing list, then the FrmMain core and its RunAssembly, then the lists
 * following the core's lists, then WindowCore, the timer, the signal connections and the layout.
 * Layout state is places_ (twips) and scale_, applied by placeControls. closing_ connects
 * closeEvent with mainWindowClosed, and busy_ keeps the override cursor balanced.
 */
#include "frm_main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <cctype>

#include "common/qt/form_geometry.h"
#include "common/qt/list_box_widget.h"
#include "advance_measurer.h"
#include "dialog_look.h"
#include "folder_list_widget.h"
#include "shiftwell/download/frm_msg.h"
#include "platform/vb_error.h"

namespace shiftwell::ui {
namespace {

// Converts a Control to its index in controls_ and places_.
constexpr std::size_t at(Control c) { return static_cast<std::size_t>(c); }

QString colour(Rgb rgb) {
    return QStringLiteral("rgb(%1, %2, %3)").arg(rgb.r).arg(rgb.g).arg(rgb.b);
}

// A label's look as a style sheet: background, text colour, weight, border.
QString labelLook(Rgb background, const char* text, bool bold, bool bordered = true) {
    // With bordered false, the %4 slot is filled with an empty string and no border is drawn.
    return QStringLiteral("QLabel { background-color: %1; color: %2; font-weight: %3; %4 }")
        .arg(colour(background), QString::fromUtf8(text),
             bold ? QStringLiteral("bold") : QStringLiteral("normal"),
             bordered ? QStringLiteral("border: 1px solid black;") : QString());
}

QLabel* makeLabel(QWidget* window, const char* name, const char* caption, const QString& look,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) {
    auto* label = new QLabel(QString::fromUtf8(caption), window);
    label->setObjectName(QString::fromUtf8(name));
    label->setAlignment(align);
    // Paths and messages are shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(look);
    return label;
}

QPushButton* makeButton(QWidget* window, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), window);
    button->setObjectName(QString::fromUtf8(name));
    return button;
}

// An unchecked cast: each use relies on the widget stored under that Control having been created
// as T in makeControls.
template <class T>
T* as(QWidget* widget) {
    return static_cast<T*>(widget);
}

}  // namespace

// box_ can take the address of realBox_ here because realBox_ and options_ are declared before
// box_, so both exist when box_ is initialised.
frmMain::frmMain(platform::Environment& env, WindowOptions options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      env_(env),
      options_(std::move(options)),
      box_(options_.messageBox != nullptr ? options_.messageBox : &realBox_),
      dialogs_(this),
      folders_(*env.fs) {
    setObjectName(QStringLiteral("frmMain"));
    common::qt::useDesignFont(*this);
    makeControls();
    // Made after makeControls because it reads the processing list's font. AdvanceMeasurer also
    // turns kerning off in that list's font.
    processingWidths_ = std::make_unique<AdvanceMeasurer>(*list(ListId::Processing));
    main_ = std::make_unique<FrmMain>(*env_.fs, env_.special, env_.programFolder, *this,
                                      options_.clock);
    main_->setSigningKeys(env_.settings.download.signingKey);
    assembly_ = std::make_unique<RunAssembly>(*main_, dialogs_);
    // Each list widget mirrors one of the core's lists.
    list(ListId::Processing)->follow(main_->lstProcessing);
    // The run adds lines by the thousand between two looks at the window.
    list(ListId::Processing)->setDeferred(true);
    list(ListId::AutoPaths)->follow(main_->lstAutoPaths);
    list(ListId::Destination)->follow(main_->lstDestination);
    // Needs main_ and folders_, so it comes after both.
    window_ = std::make_unique<WindowCore>(*main_, *this, folders_);
    Timer1.setInterval(options_.timer1Milliseconds);
    connectEvents();
    placeControls();
    // The window takes the design size at scale 1 for now; fitCaptions resizes it during
    // Form_Load.
    common::qt::resizeTwips(*this, kMainInnerWidth, kMainInnerHeight);
    common::qt::centerOnScreen(*this);
}

// The lists leave the core's lists before the core goes.
frmMain::~frmMain() {
    // The timer stops first so that no tick reaches window_ while the window is torn down. The
    // members, main_ included, are destroyed only after this body, so the lists are deleted while
    // the core still exists.
    Timer1.stop();
    for (ListId id : {ListId::Processing, ListId::AutoPaths, ListId::Destination}) {
        delete list(id);
    }
    // Takes back the application-wide wait cursor if the window is destroyed while busy.
    if (busy_) {
        QApplication::restoreOverrideCursor();
    }
}

void frmMain::makeControls() {
    const QString green = labelLook(kLightGreen, "black", false);
    // Every Control has to be put here, because placeControls and control() index controls_ with
    // no null check.
    auto put = [this](Control c, QWidget* w) { controls_[at(c)] = w; };
    auto* optManual = new QRadioButton(QStringLiteral("Manually Find Installations"), this);
    optManual->setObjectName(QStringLiteral("optManual"));
    auto* optAuto = new QRadioButton(QStringLiteral("Auto Find Installations"), this);
    optAuto->setObjectName(QStringLiteral("optAuto"));
    // Auto find is the option chosen at start.
    optAuto->setChecked(true);
    put(Control::optManual, optManual);
    put(Control::optAuto, optAuto);

    auto* drive = new QComboBox(this);
    drive->setObjectName(QStringLiteral("Drive1"));
    // Each item shows a lower-case "c:" while keeping the drive letter as given, stored as an int.
    // Drive1_Change and Form_Load's findData both work with that stored value.
    for (char letter : env_.fs->drives().letters()) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        drive->addItem(QStringLiteral("%1:").arg(QLatin1Char(lower)), QVariant(static_cast<int>(letter)));
    }
    put(Control::Drive1, drive);
    auto* dir = new FolderListWidget(folders_, this);
    dir->setObjectName(QStringLiteral("Dir1"));
    put(Control::Dir1, dir);

    put(Control::Label3, makeLabel(this, "Label3", "Double Click To Select Path", green,
                                   Qt::AlignCenter));
    put(Control::Label1, makeLabel(this, "Label1", "Current Destination Path(s) Selected :",
                                   QString()));
    put(Control::Label2, makeLabel(this, "Label2", "Check Path(s) you want to upgrade.", green,
                                   Qt::AlignCenter));
    put(Control::Label4, makeLabel(this, "Label4", "Processes, Errors and Status ...",
                                   labelLook(kLightRed, "white", true), Qt::AlignCenter));

    // Only lstProcessing is made without check boxes.
    const auto makeList = [this](const char* name, bool checks) {
        auto* l = new common::qt::ListBoxWidget(this);
        l->setObjectName(QString::fromUtf8(name));
        l->setCheckBoxes(checks);
        return l;
    };
    put(Control::lstDestination, makeList("lstDestination", true));
    put(Control::lstProcessing, makeList("lstProcessing", false));
    put(Control::lstAutoPaths, makeList("lstAutoPaths", true));

    put(Control::cmdStartAuto, makeButton(this, "cmdStartAuto", "Start Auto Find Path"));
    put(Control::cmdCancelAuto, makeButton(this, "cmdCancelAuto", "Cancel Auto"));
    auto* go = makeButton(this, "cmdContinueInstall", "Continue Installations using Selected Path(s)");
    QFont bold = go->font();
    bold.setBold(true);
    go->setFont(bold);
    put(Control::cmdContinueInstall, go);
    put(Control::cmdUpdate, makeButton(this, "cmdUpdate", "Begin Upgrade"));
    put(Control::cmdExit, makeButton(this, "cmdExit", "Exit"));

    auto* autoFind = makeLabel(this, "lblAutoFind", "", labelLook(kLightGreen, "black", false));
    autoFind->setWordWrap(true);
    put(Control::lblAutoFind, autoFind);
    put(Control::lblAutoCheckPaths, makeLabel(this, "lblAutoCheckPaths",
                                              "Check Path(s) you want to upgrade.", green,
                                              Qt::AlignCenter));
    auto* selected = makeLabel(this, "lblCurrentlySelected", "", labelLook(kWhite, "black", true));
    selected->setWordWrap(true);
    put(Control::lblCurrentlySelected, selected);
    auto* instructions = makeLabel(this, "lblInstructions", "Instructions...",
                                   labelLook(kLightYellow, "black", true));
    instructions->setWordWrap(true);
    put(Control::lblInstructions, instructions);
    put(Control::lblStatus, makeLabel(this, "lblStatus", "Status...",
                                      QStringLiteral("QLabel { border: 1px solid black; }")));
}

void frmMain::connectEvents() {
    // Looks up a command button by its Control.
    const auto button = [this](Control c) { return as<QPushButton>(control(c)); };
    connect(button(Control::cmdExit), &QPushButton::clicked, this, [this] { close(); });
    connect(button(Control::cmdUpdate), &QPushButton::clicked, this,
            [this] { window_->cmdUpdate_Click(); });
    connect(button(Control::cmdStartAuto), &QPushButton::clicked, this,
            [this] { window_->cmdStartAuto_Click(); });
    connect(button(Control::cmdCancelAuto), &QPushButton::clicked, this,
            [this] { window_->cmdCancelAuto_Click(); });
    connect(button(Control::cmdContinueInstall), &QPushButton::clicked, this,
            [this] { window_->cmdContinueInstall_Click(); });
    connect(as<QRadioButton>(control(Control::optAuto)), &QRadioButton::clicked, this,
            [this] { window_->optAuto_Click(); });
    connect(as<QRadioButton>(control(Control::optManual)), &QRadioButton::clicked, this,
            [this] { window_->optManual_Click(); });
    // activated is emitted only for the operator's choice, so the setCurrentIndex in Form_Load
    // does not call Drive1_Change. An item without data passes nullopt.
    connect(as<QComboBox>(control(Control::Drive1)), &QComboBox::activated, this, [this](int row) {
        const QVariant letter = as<QComboBox>(control(Control::Drive1))->itemData(row);
        window_->Drive1_Change(letter.isValid() ? std::optional<char>(static_cast<char>(letter.toInt()))
                                                : std::nullopt);
    });
    // A VbError from changing the path is shown as a message box with its number and the path.
    // Other exceptions are not caught here.
    as<FolderListWidget>(control(Control::Dir1))->onOpen = [this](const std::string& path) {
        try {
            window_->setDir1Path(path);
        } catch (const platform::VbError& error) {
            messageBox("Dir1_Change error: " + std::to_string(error.number()) + " " + path,
                       kProgramTitle);
        }
    };
    // A click and a change of check state both call the same handler, so ticking a box reaches the
    // core as a click does.
    const auto clicks = [this](ListId id, void (WindowCore::*handler)()) {
        common::qt::ListBoxWidget* l = list(id);
        connect(l, &QListWidget::itemClicked, this, [this, handler] { (window_.get()->*handler)(); });
        connect(l, &QListWidget::itemChanged, this, [this, handler] { (window_.get()->*handler)(); });
    };
    clicks(ListId::AutoPaths, &WindowCore::lstAutoPaths_Click);
    clicks(ListId::Destination, &WindowCore::lstDestination_Click);
    connect(list(ListId::Processing), &QListWidget::itemClicked, this,
            [this] { window_->lstProcessing_Click(); });
    connect(&Timer1, &QTimer::timeout, this, [this] { window_->Timer1_Tick(); });
}

// Runs after construction. fitCaptions comes after the core's Form_Load so the captions it
// measures are already set. findData gives -1 for a letter that is not listed, and index -1 leaves
// the combo with no selection.
bool frmMain::Form_Load() {
    const bool loaded = window_->Form_Load(options_.programName);
    fitCaptions();
    if (const std::optional<char> drive = window_->selectedDrive()) {
        auto* combo = as<QComboBox>(control(Control::Drive1));
        combo->setCurrentIndex(combo->findData(QVariant(static_cast<int>(*drive))));
    }
    return loaded;
}

// --- layout ------------------------------------------------------------------

void frmMain::placeControls() {
    // Each control is placed from its design rectangle in twips, multiplied by scale_.
    for (std::size_t i = 0; i < kControlCount; ++i) {
        const TwipsRect& r = places_[i];
        common::qt::placeTwips(*controls_[i], r.left, r.top, r.width, r.height, scale_);
    }
}

// The design drawn as large as every caption needs (the instructions text is
// in place by now), then the window at that size.
void frmMain::fitCaptions() {
    // Each scale that captionScale passes to the callback is applied by laying the design out
    // again at that scale. The scale captionScale returns is kept in scale_.
    scale_ = common::qt::captionScale(*this, [this](double scale) {
        scale_ = scale;
        places_ = DesignPlaces();
        placeControls();
    });
    // The places are reset to the design before the final layout, because the callback or earlier
    // resizes may have changed them.
    places_ = DesignPlaces();
    placeControls();
    common::qt::resizeTwips(*this, kMainInnerWidth, kMainInnerHeight, scale_);
    common::qt::centerOnScreen(*this);
}

void frmMain::Form_Resize() {
    if (isMinimized()) {
        return;
    }
    // Height is the inner height, but width is taken from the outer frame. Both are turned into
    // twips at the current scale, then ApplyLayoutRules rewrites places_.
    ApplyLayoutRules(places_, common::qt::pixelsToTwips(height(), scale_),
                     common::qt::pixelsToTwips(frameGeometry().width(), scale_));
    placeControls();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Resizes are skipped while minimised, so the layout is applied again when the window state
    // changes to anything other than minimised.
    if (event->type() == QEvent::WindowStateChange && !isMinimized()) {
        Form_Resize();
    }
}

// Exit or the title bar's close. While a run or a search goes on it is only
// asked to stop; the window closes once it has (mainWindowClosed).
void frmMain::closeEvent(QCloseEvent* event) {
    // The second close, which comes from mainWindowClosed, goes through without asking again.
    // closing_ is set before QueryUnload so that a mainWindowClosed call during it does not call
    // close() again. If the core refuses, the flag is cleared and the window stays open.
    if (closing_) {
        event->accept();
        return;
    }
    closing_ = true;
    if (window_->QueryUnload()) {
        event->accept();
    } else {
        closing_ = false;
        event->ignore();
    }
}

QWidget* frmMain::control(Control c) const { return controls_[at(c)]; }

QLabel* frmMain::label(LabelId id) const {
    // Any LabelId other than CurrentlySelected maps to lblAutoFind.
    return as<QLabel>(control(id == LabelId::CurrentlySelected ? Control::lblCurrentlySelected
                                                               : Control::lblAutoFind));
}

common::qt::ListBoxWidget* frmMain::list(ListId id) const {
    // Any ListId other than Processing or AutoPaths maps to lstDestination.
    const Control c = id == ListId::Processing  ? Control::lstProcessing
                      : id == ListId::AutoPaths ? Control::lstAutoPaths
                                                : Control::lstDestination;
    return as<common::qt::ListBoxWidget>(control(c));
}

// --- RunView -----------------------------------------------------------------

const common::TextMeasurer& frmMain::measurer(ListId id) {
    // The processing list is measured by the table-based AdvanceMeasurer; the other lists by their
    // own widget's measurer.
    if (id == ListId::Processing) {
        return *processingWidths_;
    }
    return list(id)->measurer();
}

void frmMain::statusChanged(const std::string& text) {
    as<QLabel>(control(Control::lblStatus))->setText(shownText(text));
}

void frmMain::labelChanged(LabelId id, const std::string& text) {
    label(id)->setText(shownText(text));
}

void frmMain::selectedLabelLook(bool error) {
    // An error shows yellow bold text on red; otherwise black bold text on white.
    label(LabelId::CurrentlySelected)
        ->setStyleSheet(error ? labelLook(Rgb{255, 0, 0}, "yellow", true)
                              : labelLook(kWhite, "black", true));
}

void frmMain::continueInstallEnabled(bool enabled) {
    control(Control::cmdContinueInstall)->setEnabled(enabled);
}

void frmMain::messageBox(const std::string& text, const std::string& title) {
    box_->show(this, title, text);
}

void frmMain::busyPointer(bool busy) {
    // The flag changes only on a real change, so each setOverrideCursor is matched by exactly one
    // restoreOverrideCursor. The destructor also relies on busy_.
    if (busy == busy_) {
        return;
    }
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void frmMain::doEvents() { QApplication::processEvents(); }

// Stops the timer and unloads any open download dialog first. Setting closing_ before close() lets
// closeEvent accept at once, without calling QueryUnload.
void frmMain::mainWindowClosed() {
    Timer1.stop();
    unloadDownloadDialog();
    if (!closing_) {
        closing_ = true;
        close();
    }
}

// --- WindowView --------------------------------------------------------------

void frmMain::controlChanged(Control c, ControlState state) {
    QWidget* w = control(c);
    // A disabled control ignores the operator's input.
    w->setEnabled(state.enabled);
    // Shown only within a shown window; hidden at once.
    w->setVisible(state.visible);
}

void frmMain::folderListChanged(const std::string& /*path*/) {
    // The path is not used: refresh reads the present path from folders_.
    as<FolderListWidget>(control(Control::Dir1))->refresh();
}

void frmMain::focus(Control c) { control(c)->setFocus(); }

void frmMain::autoFindLook(AutoFindLook look) {
    // Light red while a search runs, light green otherwise.
    const Rgb background = look == AutoFindLook::Searching ? kLightRed : kLightGreen;
    as<QLabel>(control(Control::lblAutoFind))->setStyleSheet(labelLook(background, "black", false));
}

void frmMain::optionChosen(bool autoMode) {
    // Checking one radio button unchecks the other.
    as<QRadioButton>(control(autoMode ? Control::optAuto : Control::optManual))->setChecked(true);
}

void frmMain::instructionsChanged(const std::string& text) {
    as<QLabel>(control(Control::lblInstructions))->setText(shownText(text));
}

void frmMain::captionChanged(const std::string& text) {
    setWindowTitle(QString::fromStdString(text));
}

void frmMain::timerEnabled(bool enabled) {
    // Start restarts the timer if it is already running.
    if (enabled) {
        Timer1.start();
    } else {
        Timer1.stop();
    }
}

void frmMain::showDownloadDialog(std::string& sfrmMsg) {
    // The hook is set only when an injected message box exists. The download dialog's boxes then
    // go through box_, parented on the open FrmMsg, and their icon is ignored. Otherwise the hook
    // stays empty.
    download::FrmMsg::BoxHook boxes;
    if (options_.messageBox != nullptr) {
        boxes = [this](const std::string& text, const std::string& title, download::BoxIcon) {
            box_->show(download::FrmMsg::current(), title, text);
        };
    }
    download::ShowFrmMsg(sfrmMsg, *env_.fs, env_.programFolder, env_.settings.download, this,
                         std::move(boxes));
}

void frmMain::unloadDownloadDialog() {
    // Does nothing when no download dialog is open.
    if (download::FrmMsg* dialog = download::FrmMsg::current()) {
        dialog->Unload();
    }
}

QDialog* frmMain::downloadDialog() const { return download::FrmMsg::current(); }

}  // namespace shiftwell::ui
