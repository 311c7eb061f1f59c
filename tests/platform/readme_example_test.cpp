// The README's example of keeping a DOS attribute with setfattr does what it
// says: run exactly as written there, it hides the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/file_system.h"
#include "world/sandbox.h"

namespace platform {
namespace {

// The text between the backquotes of the README's "setfattr ..." example.
std::string readmeSetfattrExample() {
    std::ifstream readme(QV_SOURCE_DIR "/README.md");
    std::stringstream text;
    text << readme.rdbuf();
    std::string all = text.str();
    for (char& c : all) {
        if (c == '\n') c = ' ';
    }
    const std::size_t start = all.find("`setfattr ");
    if (start == std::string::npos) return {};
    const std::size_t end = all.find('`', start + 1);
    return all.substr(start + 1, end - start - 1);
}

TEST(ReadmeExample, SetfattrHidesAFile) {
    const std::string example = readmeSetfattrExample();
    ASSERT_EQ(example.rfind("setfattr -n user.DOSATTRIB ", 0), 0U) << "the README has no setfattr example";
    ASSERT_EQ(example.substr(example.size() - 5), " FILE") << example;
    auto box = world::Sandbox::create("readme", {'C'});
    box.writeFile("C:\\Quotes.dat", "x");
    const std::string command =
        example.substr(0, example.size() - 4) + "'" + box.host("C:\\Quotes.dat").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(box.fileSystem()->getAttr("C:\\Quotes.dat"), attr::kHidden) << command;
}

}  // namespace
}  // namespace platform
