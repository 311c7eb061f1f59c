// CopyQuorvantaToFolder and CopyDirscoutToFolder: the new program files from
// Shiftwell's folder (the current directory) into a program folder, an older
// copy there deleted first. The new Quorvanta.Exe is the one held verified
// (VerifyProgramFile, program_file_start_check.cpp): only those checked
// bytes are written, so a file that fails the check, or one swapped after
// it, reaches no installation.
#include "platform/files.h"
#include "platform/host_name.h"
#include "platform/host_path_text.h"
#include "platform/vb_error.h"
#include "shiftwell/deploy/deploy_errors.h"
#include "shiftwell/deploy/deployment.h"

namespace shiftwell {

struct Deployment::ProgramFile {
    const char* name;
    const char* label76;  // after source and destination, for error 76
    const char* label;    // any other error
    bool signedRelease;   // checked against its signature, written from the checked bytes
};

namespace {

constexpr char kQuorvantaExe[] = "Quorvanta.Exe";

// Our own hidden temporary file, left by an earlier attempt: Kill passes
// hidden files over, so its name is removed directly.
void removeIfThere(platform::FileSystem& fs, const std::string& path) {
    const auto host = fs.findHost(path);
    if (!host) return;
    if (const int error = platform::removeHostName(platform::hostText(*host))) {
        platform::throwFromErrno(error, "Kill", fs.fullPathText(path));
    }
}

void reportMissing(RunContext& context, const std::string& name, const std::string& folder) {
    context.MsgBox("The file " + name + " is missing from the folder " + folder +
                   ". Copy to the folder and try again.");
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
    std::string source = current + "\\" + file.name;
    std::string targetFolder = folder;
    if (targetFolder.empty() || targetFolder.back() != '\\') targetFolder += '\\';
    const std::string target = targetFolder + file.name;
    try {
        if (file.signedRelease) {
            if (!program_ && !verifyForFirstCopy(current, target)) return;
            source = program_->source;
        } else if (!context_.fileExist(source)) {
            reportMissing(context_, file.name, current);
            return;
        }
        if (context_.fileExist(target)) {
            reportLine("Killing: " + target);
            context_.fs().kill(target);
        }
        reportLine(std::string("Copying new ") + file.name + " to " + target);
        if (file.signedRelease) {
            writeChecked(context_.fs(), program_->bytes, targetFolder, file.name);
        } else {
            copier_.copyNow(source, target);
        }
    } catch (const platform::VbError& error) {
        context_.MsgBox(deployErrorText(error, source, target, file.label76, file.label));
    }
}

bool Deployment::verifyForFirstCopy(const std::string& currentFolder, const std::string& target) {
    const std::string source = currentFolder + "\\" + kQuorvantaExe;
    if (!context_.fileExist(source)) {
        reportMissing(context_, kQuorvantaExe, currentFolder);
        return false;
    }
    ProgramFileVerification verification = VerifyProgramFileAt(context_.fs(), source, context_.signingKeys());
    if (!verification.file) {
        context_.ReportFailure("The file " + source + " could not be verified: " + verification.problem +
                               ". It was not copied to " + target + ".");
        return false;
    }
    program_ = std::move(verification.file);
    return true;
}

void Deployment::CopyQuorvantaToFolder(const std::string& programFolder) {
    static const ProgramFile file{kQuorvantaExe, "CopyQuorvantaToFolder error: ",
                                  "CopyQuorvantaToFolder error: ", true};
    copyProgramFile(file, programFolder);
}

void Deployment::CopyDirscoutToFolder(const std::string& programFolder) {
    static const ProgramFile file{"Dirscout.Exe", "CopyDirscoutToFolderErr error: ",
                                  "CopyDirscoutToFolderErr error: ", false};
    copyProgramFile(file, programFolder);
}

}  // namespace shiftwell
