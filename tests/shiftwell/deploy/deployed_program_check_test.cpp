// The new Quorvanta.Exe is checked before it is deployed: at the start of a
// run (VerifyProgramFile), or at its first copy when the run did not ask for
// that. A file without its signature, with a wrong one, or swapped after the
// download checked it reaches no installation, and the old program there
// stays; the bytes checked are held, and a file replaced after the check
// is never the one deployed.
#include <filesystem>

#include "download_test_support.h"
#include "relocation_test_support.h"

namespace {

using Lines = std::vector<std::string>;

constexpr char kSource[] = "C:\\Upgrade\\Quorvanta.Exe";
constexpr char kTarget[] = "C:\\Q\\Quorvanta.Exe";

class DeployedProgramCheck : public reltest::PhaseSandbox {
protected:
    DeployedProgramCheck() {
        context->setSigningKeys(downloadtest::testKeyText());
        box.writeFile(kTarget, "MZ old program");
    }
};

TEST_F(DeployedProgramCheck, AFileThatDoesNotVerifyIsNotCopied) {
    const std::string program = downloadtest::programBytes(700);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string reason;
    };
    const Case cases[] = {
        {"placed by hand without a signature", [&] { box.writeFile(kSource, program); },
         "it has no signature (C:\\Upgrade\\Quorvanta.Exe.sig is missing)"},
        {"with the signature of another file",
         [&] {
             box.writeFile(kSource, program);
             box.writeFile(std::string(kSource) + ".sig", downloadtest::signatureOf("MZ another"));
         },
         "the signature does not match the file"},
        {"swapped after the download checked it",
         [&] {
             downloadtest::placeSignedProgram(box, kSource, program);
             box.writeFile(kSource, downloadtest::programBytes(700, 'S'));
         },
         "the signature does not match the file"},
        {"without a key to check it with",
         [&] {
             downloadtest::placeSignedProgram(box, kSource, program);
             context->setSigningKeys("");
         },
         "the signing key is missing ([download] signing_key is not set)"},
    };
    for (const Case& c : cases) {
        view.boxes.clear();
        view.processing.clear();
        context->setSigningKeys(downloadtest::testKeyText());
        c.arrange();
        deployment->CopyQuorvantaToFolder("C:\\Q");
        const std::string text = std::string("The file ") + kSource + " could not be verified: " + c.reason +
                                 ". It was not copied to " + kTarget + ".";
        EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: " + text}) << c.what;
        EXPECT_EQ(view.processing, Lines{text}) << c.what;
        EXPECT_EQ(lines("C:\\Upgrade\\QuorvantaUpgrade.Log").back(), text) << c.what;
        EXPECT_EQ(box.readFile(kTarget), "MZ old program") << c.what;
        EXPECT_EQ(tree("C:\\Q"), Lines{"Quorvanta.Exe"}) << c.what;
    }
}

// The start check refuses what the first copy refuses, and a file that is
// not there. Nothing is held then, and nothing on disk changes.
TEST_F(DeployedProgramCheck, AFileRefusedAtTheStartIsNamedWithItsCause) {
    const std::string program = downloadtest::programBytes(700);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string cause;
    };
    const Case cases[] = {
        {"missing", [] {}, "The file Quorvanta.Exe is missing from the folder C:\\Upgrade."},
        {"without a signature", [&] { box.writeFile(kSource, program); },
         "The file C:\\Upgrade\\Quorvanta.Exe could not be verified: it has no signature "
         "(C:\\Upgrade\\Quorvanta.Exe.sig is missing)."},
        {"changed after it was signed",
         [&] {
             downloadtest::placeSignedProgram(box, kSource, program);
             box.writeFile(kSource, downloadtest::programBytes(700, 'S'));
         },
         "The file C:\\Upgrade\\Quorvanta.Exe could not be verified: the signature does not match the file."},
    };
    const auto listingWithoutLog = [&] {
        Lines out;
        for (const std::string& entry : box.listing()) {
            if (entry.find("QuorvantaUpgrade.Log") == std::string::npos) out.push_back(entry);
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The run's log stays open in Shiftwell's folder (and on Windows an
        // open file cannot be removed): only the program file and its
        // signature go.
        for (const std::string& name : {std::string(kSource), std::string(kSource) + ".sig"}) {
            std::filesystem::remove(box.host(name));
        }
        view.boxes.clear();
        view.processing.clear();
        c.arrange();
        const Lines before = listingWithoutLog();

        EXPECT_TRUE(deployment->VerifyProgramFile());

        const std::string text = "VerifyProgramFile error: " + c.cause + " Nothing has been changed.";
        EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: " + text});
        EXPECT_EQ(view.processing, Lines{text});
        EXPECT_EQ(deployment->verifiedProgram(), nullptr);
        EXPECT_EQ(listingWithoutLog(), before);
    }
}

// A new program file of another build, signed with the same key: what a
// release server could hand to a second download during the run.
std::string standardEditionBuild() {
    std::string bytes = "MZ another build of the new program ";
    for (const char c : std::string("Standard_Edition")) {
        bytes += c;
        bytes += '\0';
    }
    return bytes + std::string(300, 'b');
}

// Whatever becomes of the file after the check, every program folder gets
// the bytes that were checked, and the help file follows their edition.
TEST_F(DeployedProgramCheck, TheBytesCheckedAtTheStartAreTheOnesDeployed) {
    const std::string checked = downloadtest::programBytes(900);
    struct Case {
        const char* what;
        std::function<void()> replace;
    };
    const Case cases[] = {
        {"another build, signed as well",
         [&] { downloadtest::placeSignedProgram(box, kSource, standardEditionBuild()); }},
        {"bytes changed without a signature", [&] { box.writeFile(kSource, downloadtest::programBytes(900, 'X')); }},
        {"the file removed", [&] { std::filesystem::remove(box.host(kSource)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        downloadtest::placeSignedProgram(box, kSource, checked);
        view.boxes.clear();
        ASSERT_FALSE(deployment->VerifyProgramFile());
        ASSERT_NE(deployment->verifiedProgram(), nullptr);
        EXPECT_EQ(deployment->verifiedProgram()->source, kSource);

        c.replace();
        for (const char* folder : {"C:\\Q", "C:\\R"}) {
            box.makeFolder(folder);
            deployment->CopyQuorvantaToFolder(folder);
            EXPECT_EQ(box.readFile(std::string(folder) + "\\Quorvanta.Exe"), checked) << folder;
        }
        view.processing.clear();
        EXPECT_EQ(deployment->GetEdition(), shiftwell::kEditionProfessional);
        EXPECT_EQ(view.processing, Lines{"Found: Professional_Edition"});
        EXPECT_TRUE(view.boxes.empty()) << view.boxes.front();
    }
}

// Without a start check the first copy verifies the file and holds it: a
// later installation of the same run gets the same bytes.
TEST_F(DeployedProgramCheck, WithoutAStartCheckTheFirstCopyHoldsWhatItChecked) {
    const std::string checked = downloadtest::programBytes(700);
    downloadtest::placeSignedProgram(box, kSource, checked);
    deployment->CopyQuorvantaToFolder("C:\\Q");
    downloadtest::placeSignedProgram(box, kSource, standardEditionBuild());
    box.makeFolder("C:\\R");
    deployment->CopyQuorvantaToFolder("C:\\R");
    EXPECT_EQ(box.readFile("C:\\R\\Quorvanta.Exe"), checked);
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(DeployedProgramCheck, AVerifiedFileIsCopiedWithoutItsSignature) {
    const std::string program = downloadtest::programBytes(700);
    downloadtest::placeSignedProgram(box, kSource, program);
    deployment->CopyQuorvantaToFolder("C:\\Q");
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_EQ(box.readFile(kTarget), program);
    EXPECT_EQ(tree("C:\\Q"), Lines{"Quorvanta.Exe"});
    EXPECT_EQ(view.processing, (Lines{"Killing: C:\\Q\\Quorvanta.Exe", "Copying new Quorvanta.Exe to C:\\Q\\Quorvanta.Exe"}));
}

}  // namespace
