/*
 * Checks what InstallInetControl reports about the download component. A BoxView stands in for the
 * run's window and records every message box and status line it is given. The test calls
 * InstallInetControl twice on one RunContext: once with protocols, a TLS name and a library name
 * that can fetch https, and once with http alone and no TLS name. The first call must return false
 * and show nothing. The second must return true, show one box and set one status line, so true
 * here means the failure was reported.
 */
#include "shiftwell/download/download_facility.h"

#include <gtest/gtest.h>

#include "world/sandbox.h"

namespace shiftwell::download {
namespace {

// Keeps every box as "title: text" and every status text in call order, so each test can compare
// whole lists.
class BoxView final : public RunView {
public:
    void messageBox(const std::string& text, const std::string& title) override {
        boxes.push_back(title + ": " + text);
    }
    void statusChanged(const std::string& text) override { statuses.push_back(text); }
    std::vector<std::string> boxes;
    std::vector<std::string> statuses;
};

// Start-up ends the program with the old message when the download cannot work.
TEST(DownloadFacility, InstallInetControlFailsWithTheMessageOfTheComponent) {
    const world::Sandbox box = world::Sandbox::create("facility", {'C'});
    box.makeFolder("C:\\Upgrade");
    const auto fs = box.fileSystem();
    const platform::SpecialFolders special{platform::Settings{}};
    BoxView view;
    RunContext context(*fs, special, "C:\\Upgrade", view);

    // Both http and https are available, so there is nothing to report: false, and the box list
    // stays empty.
    EXPECT_FALSE(InstallInetControl(context, {{"http", "https"}, "OpenSSL/3.0", "libcurl"}));
    EXPECT_EQ(view.boxes, std::vector<std::string>{});

    // With http alone and an empty TLS name, https cannot be fetched: true, one box, and a status
    // line that names the library and the missing protocol.
    EXPECT_TRUE(InstallInetControl(context, {{"http"}, "", "libcurl"}));
    EXPECT_EQ(view.boxes, std::vector<std::string>{
                              "QuorvantaUpgrade: Can not install MsInet.Ocx. Contact Quorvanta for help."});
    EXPECT_EQ(view.statuses, std::vector<std::string>{"libcurl cannot fetch https"});
}

}  // namespace
}  // namespace shiftwell::download
