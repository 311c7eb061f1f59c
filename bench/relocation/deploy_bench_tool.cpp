// Times one deployment routine over a sandbox machine made by bench/relocation/run:
//   deploy_bench_tool remove  SANDBOX WINFOLDER   RemoveFolderTree(WINFOLDER, True), every
//                                                 file marked as copied and checked first
//   deploy_bench_tool edition SANDBOX WINFOLDER   GetEdition with Shiftwell's folder WINFOLDER
// Prints the seconds the routine took (and, for edition, its code).
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/special_folders.h"
#include "shiftwell/deploy/deployment.h"
#include "world/sandbox.h"

namespace {

class QuietView : public shiftwell::RunView {
public:
    void messageBox(const std::string& text, const std::string& title) override {
        std::cerr << title << ": " << text << "\n";
    }
};

// Marks every file under the folder as copied and checked, as the
// relocation would have before removing it.
void markAllCopied(platform::FileSystem& fs, shiftwell::CopyLedger& ledger, const std::string& folder) {
    for (const platform::DirEntry& e : fs.dir(folder + "\\*.*", platform::attr::kDirectory)) {
        if (e.name == "." || e.name == "..") continue;
        if (e.attributes & platform::attr::kDirectory) {
            markAllCopied(fs, ledger, folder + "\\" + e.name);
        } else {
            ledger.recordVerified(folder + "\\" + e.name);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: deploy_bench_tool remove|edition SANDBOX WINFOLDER\n";
        return 2;
    }
    const std::string what = argv[1];
    world::Sandbox box = world::Sandbox::at(argv[2]);
    auto fs = box.fileSystem();
    platform::SpecialFolders special{platform::Settings{}};
    QuietView view;
    const std::string folder = argv[3];
    shiftwell::RunContext context(*fs, special, what == "edition" ? folder : "C:\\", view);
    context.m_AppPath = folder + "\\";
    shiftwell::CopyLedger ledger;
    shiftwell::VerifiedCopier copier(*fs, ledger);
    shiftwell::Deployment deployment(context, copier, ledger);
    using Clock = std::chrono::steady_clock;
    if (what == "remove") {
        markAllCopied(*fs, ledger, folder);
        const auto start = Clock::now();
        deployment.RemoveFolderTree(folder, true);
        std::cout << std::chrono::duration<double>(Clock::now() - start).count() << "\n";
    } else if (what == "edition") {
        const auto start = Clock::now();
        const int code = deployment.GetEdition();
        std::cout << std::chrono::duration<double>(Clock::now() - start).count() << " " << code << "\n";
    } else {
        std::cerr << "deploy_bench_tool: unknown routine " << what << "\n";
        return 2;
    }
    return 0;
}
