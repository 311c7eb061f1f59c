#include "shiftwell/download/verified_placement.h"

#include "platform/files.h"
#include "platform/vb_error.h"
#include "shiftwell/download/request_address.h"
#include "shiftwell/download/program_file_check.h"

namespace shiftwell::download {
namespace {

void removeQuietly(platform::FileSystem& fs, const std::string& path) {
    try {
        if (fs.isFile(path)) {
            fs.kill(path);
        }
    } catch (const platform::VbError&) {
        // Nothing to add to the failure being reported, or the deletion of
        // an old file whose errors are ignored.
    }
}

}  // namespace

std::string downloadErrorText(int number, const std::string& source, const std::string& destination,
                              const std::string& description) {
    return "Error " + std::to_string(number) + " downloading file '" + source + "' to '" +
           destination + "'." + "\r\n" + description;
}

void ReportUnverified(const std::string& source, const std::string& reason, DownloadOutlet& outlet) {
    outlet.messageBox("The file '" + source + "' could not be verified: " + reason +
                          ". Nothing was written.",
                      kDownloadErrorTitle, BoxIcon::Exclamation);
}

bool PlaceVerifiedFile(platform::FileSystem& fs, const std::vector<std::uint8_t>& file,
                       const std::optional<std::vector<std::uint8_t>>& signature,
                       const std::string& signatureName, const std::string& signingKeys,
                       const std::string& source, const std::string& destination,
                       DownloadOutlet& outlet) {
    if (const auto problem = programFileProblem(file, signature, signatureName, signingKeys)) {
        ReportUnverified(source, *problem, outlet);
        return false;
    }
    // The signature goes into place first: whoever finds the file finds it
    // with the signature that it was checked against.
    const std::string partial = partialPath(destination);
    const std::string signatureTarget = signaturePathOf(destination);
    const std::string signaturePartial = partialPath(signatureTarget);
    try {
        removeQuietly(fs, partial);
        removeQuietly(fs, signaturePartial);
        platform::writeBinaryFile(fs, signaturePartial, signature->data(), signature->size());
        platform::writeBinaryFile(fs, partial, file.data(), file.size());
        removeQuietly(fs, destination);
        removeQuietly(fs, signatureTarget);
        fs.rename(signaturePartial, signatureTarget);
        fs.rename(partial, destination);
    } catch (const platform::VbError& error) {
        removeQuietly(fs, partial);
        removeQuietly(fs, signaturePartial);
        if (!fs.isFile(destination)) {
            removeQuietly(fs, signatureTarget);
        }
        outlet.messageBox(downloadErrorText(error.number(), source, destination,
                                            std::string(error.description())),
                          kDownloadErrorTitle, BoxIcon::Exclamation);
        return false;
    }
    return true;
}

}  // namespace shiftwell::download
