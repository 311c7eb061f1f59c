#include "window_fixture.h"
#include "download_test_support.h"
#include "test_support/fixed_clock.h"

#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QTimer>
#include <fstream>

#include "shiftwell/download/frm_msg.h"

namespace uitest {
namespace {

using testsupport::fixedTime;

std::string deliveredProgramFile() {
    std::ifstream in(std::filesystem::path(QV_DIST_DIR) / "sample-download" / "Quorvanta.Exe",
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

WindowTest::WindowTest()
    : box(world::Sandbox::create("shiftwell-window")),
      newProgram(deliveredProgramFile()),
      server(downloadtest::signedRelease(newProgram)) {
    world::buildWorld(box, world::standardWorldSpec(std::filesystem::path(QV_DIST_DIR)));
    env = platform::makeEnvironment(box.options(), box.host("C:\\Upgrade"));
    env.settings.download.baseAddress = server.baseAddress();
    env.settings.download.signingKey = downloadtest::testKeyText();
}

WindowTest::~WindowTest() { window.reset(); }

shiftwell::ui::frmMain& WindowTest::open() {
    shiftwell::ui::WindowOptions options;
    options.messageBox = &boxes;
    options.timer1Milliseconds = 20;
    options.clock = fixedTime;
    window = std::make_unique<shiftwell::ui::frmMain>(env, options);
    window->window().setEventPacing(std::chrono::nanoseconds(0));
    EXPECT_TRUE(window->Form_Load());
    window->show();
    return *window;
}

void WindowTest::beginUpgrade() {
    QTimer::singleShot(0, [] {
        if (QDialog* dialog = shiftwell::download::FrmMsg::current()) press(*dialog, "cmdDownload");
    });
    click(shiftwell::Control::cmdUpdate);
}

void WindowTest::click(shiftwell::Control control) {
    static_cast<QAbstractButton*>(widget(control))->click();
}

std::string WindowTest::text(shiftwell::Control control) {
    return static_cast<QLabel*>(widget(control))->text().toStdString();
}

std::vector<std::string> WindowTest::rows(shiftwell::Control list) {
    QApplication::processEvents();  // the processing list catches up
    return common::qt::testing::listLines(*static_cast<QListWidget*>(widget(list)));
}

void WindowTest::tick(shiftwell::Control list, int row) {
    auto* l = static_cast<QListWidget*>(widget(list));
    l->setCurrentRow(row);
    l->item(row)->setCheckState(Qt::Checked);
}

void WindowTest::chooseDrive(char letter) {
    auto* drives = static_cast<QComboBox*>(widget(shiftwell::Control::Drive1));
    const int row = drives->findData(QVariant(static_cast<int>(letter)));
    drives->setCurrentIndex(row);
    emit drives->activated(row);
}

std::vector<std::string> WindowTest::logLines() const {
    const std::string text = box.readFile("C:\\Upgrade\\QuorvantaUpgrade.Log");
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
        out.push_back(text.substr(from, at - from));
    }
    return out;
}

void press(QDialog& dialog, const char* name) {
    QPushButton* button = dialog.findChild<QPushButton*>(QString::fromUtf8(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

std::string labelText(const QWidget& parent, const char* name) {
    const QLabel* label = parent.findChild<QLabel*>(QString::fromUtf8(name));
    return label == nullptr ? std::string("(no ") + name + ")" : label->text().toStdString();
}

}  // namespace uitest
