// CopyQuorvantaToFolder and CopyDirscoutToFolder: the new program files from
// Shiftwell's folder (the current directory) into a program folder, an older
// copy there deleted first.
#include "platform/vb_error.h"
#include "shiftwell/deploy/deploy_errors.h"
#include "shiftwell/deploy/deployment.h"

namespace shiftwell {

struct Deployment::ProgramFile {
    const char* name;
    const char* label76;  // after source and destination, for error 76
    const char* label;    // any other error
};


void Deployment::copyProgramFile(const ProgramFile& file, const std::string& folder) {
    const std::string current = context_.fs().curDir();
    const std::string source = current + "\\" + file.name;
    std::string target;
    try {
        if (!context_.fileExist(source)) {
            context_.MsgBox(std::string("The file ") + file.name + " is missing from the folder " +
                            current + ". Copy to the folder and try again.");
            return;
        }
        std::string targetFolder = folder;
        if (targetFolder.empty() || targetFolder.back() != '\\') targetFolder += '\\';
        target = targetFolder + file.name;
        if (context_.fileExist(target)) {
            reportLine("Killing: " + target);
            context_.fs().kill(target);
        }
        reportLine(std::string("Copying new ") + file.name + " to " + target);
        copier_.copyNow(source, target);
    } catch (const platform::VbError& error) {
        context_.MsgBox(deployErrorText(error, source, target, file.label76, file.label));
    }
}

void Deployment::CopyQuorvantaToFolder(const std::string& programFolder) {
    static const ProgramFile file{"Quorvanta.Exe", "CopyQuorvantaToFolder error: ",
                                  "CopyQuorvantaToFolder error: "};
    copyProgramFile(file, programFolder);
}

void Deployment::CopyDirscoutToFolder(const std::string& programFolder) {
    static const ProgramFile file{"Dirscout.Exe", "CopyDirscoutToFolderErr error: ",
                                  "CopyDirscoutToFolderErr error: "};
    copyProgramFile(file, programFolder);
}

}  // namespace shiftwell
