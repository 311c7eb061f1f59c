// The copier finds and names files as the Windows file system does, in any
// letter case, in every batch: a source spelled in another case is found, a
// target that exists in another case is replaced rather than doubled.
#include "relocation_test_support.h"

namespace {

using Lines = std::vector<std::string>;

struct NamingCase {
    const char* name;
    Lines before;  // files written first: path=content
    std::string from, to;
    Lines expected;  // the files of D:\T afterwards: name=content
};

std::pair<std::string, std::string> splitAt(const std::string& entry) {
    const std::size_t at = entry.find('=');
    return {entry.substr(0, at), entry.substr(at + 1)};
}

class CopyNames : public reltest::PhaseSandbox, public ::testing::WithParamInterface<NamingCase> {
protected:
    Lines targetFiles() {
        Lines out;
        for (const std::string& name : tree("D:\\T")) out.push_back(name + "=" + box.readFile("D:\\T\\" + name));
        return out;
    }
};

TEST_P(CopyNames, CopiesToTheNameTheFileSystemResolves) {
    box.makeFolder("D:\\T");
    for (const std::string& entry : GetParam().before) {
        const auto [path, content] = splitAt(entry);
        box.writeFile(path, content);
    }
    copier->copyNow(GetParam().from, GetParam().to);
    EXPECT_EQ(targetFiles(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyNames,
    ::testing::Values(
        NamingCase{"SourceInAnotherCase", {"D:\\S\\Alpha.txt=a"}, "d:\\s\\ALPHA.TXT", "D:\\T\\alpha.txt", {"alpha.txt=a"}},
        NamingCase{"TargetInAnotherCaseIsReplaced",
                   {"D:\\S\\a.txt=new", "D:\\T\\README.TXT=old"}, "D:\\S\\a.txt", "D:\\T\\readme.txt",
                   {"README.TXT=new"}},
        NamingCase{"TargetFolderInAnotherCase", {"D:\\S\\a.txt=a"}, "D:\\S\\a.txt", "d:\\t\\new.txt", {"new.txt=a"}},
        NamingCase{"TargetAsGiven", {"D:\\S\\a.txt=a", "D:\\T\\b.txt=b"}, "D:\\S\\a.txt", "D:\\T\\A.Txt",
                   {"A.Txt=a", "b.txt=b"}}),
    [](const auto& param) { return std::string(param.param.name); });

// The folders of one batch are remembered only until its commit: a file
// that an earlier batch put into a folder is seen by the next one.
TEST_F(CopyNames, ANextBatchSeesWhatTheLastOneRenamedIntoPlace) {
    box.writeFile("D:\\S\\a.txt", "first");
    box.writeFile("D:\\S\\b.txt", "second");
    box.makeFolder("D:\\T");
    copier->copy("D:\\S\\a.txt", "D:\\T\\x.txt");
    EXPECT_EQ(copier->commit(), 0u);
    copier->copy("D:\\S\\b.txt", "D:\\T\\X.TXT");
    EXPECT_EQ(copier->commit(), 0u);
    EXPECT_EQ(targetFiles(), Lines{"x.txt=second"});
}

}  // namespace
