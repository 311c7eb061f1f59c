// The help entry streamed into a hidden temporary name: a later matching
// entry that fails its checks leaves the file an earlier one extracted as it
// was, and no temporary file stays behind.
#include <cstring>
#include <filesystem>

#include "relocation_test_support.h"
#include "shiftwell/samples/sample_files.h"
#include "shiftwell/samples/zip_writer.h"

namespace {

using Lines = std::vector<std::string>;

class HelpStream : public reltest::PhaseSandbox {
protected:
    HelpStream() {
        box.makeFolder("D:\\Inst");
        context->m_InstPath = "D:\\Inst\\";
        box.writeFile("C:\\Upgrade\\Quorvanta.Exe", samples::sampleProgram("Professional_Edition"));
    }
};

TEST_F(HelpStream, AFailingSecondEntryLeavesTheFirstStanding) {
    samples::writeZip(box.host("C:\\Upgrade\\HComb.Ifo"), {{"Quorvanta_Help_Pro.chm", "first pro help", {}, true},
                                                           {"Quorvanta_Help_Pro.chm", "second pro help", {}, true}});
    // The second entry's stored checksum, in its local and central headers.
    std::string zip = box.readFile("C:\\Upgrade\\HComb.Ifo");
    const std::uint32_t wrong = 0x12345678;
    std::memcpy(zip.data() + zip.find("PK\x03\x04", 4) + 14, &wrong, 4);
    std::memcpy(zip.data() + zip.rfind("PK\x01\x02") + 16, &wrong, 4);
    box.writeFile("C:\\Upgrade\\HComb.Ifo", zip);

    EXPECT_FALSE(deployment->UnZipCHM_Help());

    EXPECT_EQ(box.readFile("D:\\Inst\\Help\\Quorvanta_Help.chm"), "first pro help");
    EXPECT_EQ(processingStarting("Refused"),
              Lines{"Refused help archive entry Quorvanta_Help_Pro.chm: its bytes do not match its checksum"});
    for (const auto& entry : std::filesystem::directory_iterator(box.host("C:\\Upgrade"))) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".~qvhelp")) << entry.path();
    }
    EXPECT_FALSE(box.exists("C:\\Upgrade\\Quorvanta_Help_Pro.chm"));
}

}  // namespace
