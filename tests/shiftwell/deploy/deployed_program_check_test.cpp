// CopyQuorvantaToFolder checks the new Quorvanta.Exe at the moment it
// deploys it: a file without its signature, with a wrong one, or swapped
// after the download checked it reaches no installation, and the old
// program there stays.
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
