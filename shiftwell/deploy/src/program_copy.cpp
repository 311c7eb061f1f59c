// CopyQuorvantaToFolder and CopyDirscoutToFolder: the new program files from
// Shiftwell's folder (the current directory) into a program folder, an older
// copy there deleted first. The new Quorvanta.Exe is read once and checked
// against its signature beside it; only those checked bytes are written, so
// a file that fails the check, or one swapped after it, reaches no
// installation.
#include "platform/files.h"
#include "platform/vb_error.h"
#include "shiftwell/deploy/deploy_errors.h"
#include "shiftwell/deploy/deployment.h"
#include "shiftwell/download/program_file_check.h"

namespace shiftwell {

struct Deployment::ProgramFile {
    const char* name;
    const char* label76;  // after source and destination, for error 76
    const char* label;    // any other error
    bool signedRelease;   // checked against its signature, written from the checked bytes
};

namespace {

void removeIfThere(platform::FileSystem& fs, const std::string& path) {
    if (fs.exists(path)) fs.kill(path);
}

// Writes `bytes` under a hidden name in the target's folder, reads them back
// and compares, and only then gives the file its name (57 when the copy
// differs from what was checked).
void writeChecked(platform::FileSystem& fs, const std::vector<std::uint8_t>& bytes,
                  const std::string& folder, const std::string& name) {
    const std::string temp = folder + "." + name + ".new";
    const std::string target = folder + name;
    removeIfThere(fs, temp);
    try {
        platform::writeBinaryFile(fs, temp, bytes.data(), bytes.size());
        if (platform::readBinaryFile(fs, temp) != bytes) {
            throw platform::VbError(platform::vberr::kDeviceIo, "the copy differs: " + target);
        }
        fs.rename(temp, target);
    } catch (const platform::VbError&) {
        try {
            removeIfThere(fs, temp);
        } catch (const platform::VbError&) {
            // The failure being reported says enough.
        }
        throw;
    }
}

}  // namespace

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
        download::CheckedProgramFile checked;
        if (file.signedRelease) {
            checked = download::readCheckedProgramFile(context_.fs(), source, context_.signingKeys());
            if (checked.problem) {
                context_.ReportFailure("The file " + source + " could not be verified: " + *checked.problem +
                                       ". It was not copied to " + target + ".");
                return;
            }
        }
        if (context_.fileExist(target)) {
            reportLine("Killing: " + target);
            context_.fs().kill(target);
        }
        reportLine(std::string("Copying new ") + file.name + " to " + target);
        if (file.signedRelease) {
            writeChecked(context_.fs(), checked.bytes, targetFolder, file.name);
        } else {
            copier_.copyNow(source, target);
        }
    } catch (const platform::VbError& error) {
        context_.MsgBox(deployErrorText(error, source, target, file.label76, file.label));
    }
}

void Deployment::CopyQuorvantaToFolder(const std::string& programFolder) {
    static const ProgramFile file{"Quorvanta.Exe", "CopyQuorvantaToFolder error: ",
                                  "CopyQuorvantaToFolder error: ", true};
    copyProgramFile(file, programFolder);
}

void Deployment::CopyDirscoutToFolder(const std::string& programFolder) {
    static const ProgramFile file{"Dirscout.Exe", "CopyDirscoutToFolderErr error: ",
                                  "CopyDirscoutToFolderErr error: ", false};
    copyProgramFile(file, programFolder);
}

}  // namespace shiftwell
