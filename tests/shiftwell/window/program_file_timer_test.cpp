// Timer1 takes a Quorvanta.Exe in Shiftwell's folder, however it got there,
// only when it verifies with its signature beside it; until then it goes on
// waiting and the status line says why.
#include "download_test_support.h"
#include "window_core_fixture.h"

namespace discoverytest {
namespace {

constexpr char kFile[] = "C:\\Upgrade\\Quorvanta.Exe";
constexpr char kWaiting[] = "Waiting for Quorvanta.Exe in C:\\Upgrade";

// Builds the status text expected for a refused file. For example, refusal("x") gives "The file
// C:\Upgrade\Quorvanta.Exe could not be verified: x. Waiting for a verified Quorvanta.Exe."
std::string refusal(const std::string& reason) {
    return std::string("The file ") + kFile + " could not be verified: " + reason +
           ". Waiting for a verified Quorvanta.Exe.";
}

class ProgramFileTimer : public WindowCoreTest {};

TEST_F(ProgramFileTimer, AFilePlacedByHandIsTakenOnlyWithAGoodSignature) {
    const std::string program = downloadtest::programBytes(600);
    struct Case {
        const char* what;
        std::function<void()> place;
        std::string status;
    };
    // In the second case, the signature is made from the program bytes plus an extra "x", so it
    // cannot match the bytes written to the file.
    const Case cases[] = {
        {"no signature beside it", [&] { box.writeFile(kFile, program); },
         refusal("it has no signature (C:\\Upgrade\\Quorvanta.Exe.sig is missing)")},
        {"the signature of another file",
         [&] {
             box.writeFile(kFile, program);
             box.writeFile(std::string(kFile) + ".sig", downloadtest::signatureOf(program + "x"));
         },
         refusal("the signature does not match the file")},
    };
    for (const Case& c : cases) {
        // Each case reloads, so no timer or dialog state carries over from the previous case.
        load();
        // cmdUpdate_Click returns only after showDownloadDialog does, so Timer1 is driven from
        // inside the callback. Clearing sfrmMsg there stands for the operator leaving the dialog.
        windowView.whileDialogOpen = [&](std::string& sfrmMsg) {
            c.place();
            window->Timer1_Tick();
            EXPECT_EQ(main->lblCurrentlySelected(), kWaiting) << c.what;
            EXPECT_EQ(main->lblStatus(), c.status) << c.what;
            EXPECT_FALSE(windowView.dialogUnloaded) << c.what;
            EXPECT_TRUE(window->timer1Enabled()) << c.what;
            sfrmMsg.clear();  // the operator gives up
        };
        window->cmdUpdate_Click();
        EXPECT_TRUE(view.boxes.empty()) << c.what;
        // A refused file is neither deleted nor moved.
        EXPECT_EQ(box.readFile(kFile), program) << c.what << ": the file is left where it is";
        // Both files are removed so the next case starts without them. std::filesystem::remove
        // returns false on a missing file rather than throwing.
        std::filesystem::remove(box.host(kFile));
        std::filesystem::remove(box.host(std::string(kFile) + ".sig"));
    }
}

TEST_F(ProgramFileTimer, TheSignatureArrivingLaterLetsTheNextTickTakeTheFile) {
    load();
    const std::string program = downloadtest::programBytes(600);
    windowView.whileDialogOpen = [&](std::string&) {
        box.writeFile(kFile, program);
        // Without a signature the first tick only waits.
        window->Timer1_Tick();
        EXPECT_EQ(main->lblCurrentlySelected(), kWaiting);
        box.writeFile(std::string(kFile) + ".sig", downloadtest::signatureOf(program));
        // The second tick finds a matching signature beside the file, takes the file, closes the
        // dialog and turns Timer1 off.
        window->Timer1_Tick();
    };
    window->cmdUpdate_Click();
    EXPECT_TRUE(windowView.dialogUnloaded);
    EXPECT_EQ(main->lblCurrentlySelected(), "Found: C:\\Upgrade\\Quorvanta.Exe");
    EXPECT_FALSE(window->timer1Enabled());
}

}  // namespace
}  // namespace discoverytest
