// AddNewSigSizFiles: the sample rule files into the installation's
// "Sample Rules" folders, replacing older copies.
#include "shiftwell/deploy/sample_rules.h"

#include "platform/vb_error.h"
#include "shiftwell/deploy/deploy_errors.h"
#include "shiftwell/deploy/deployment.h"

namespace shiftwell {

void Deployment::AddNewSigSizFiles() {
    const std::string& app = context_.programFolder();
    // source and current live outside the loop so that the handler can name the file or folder
    // being worked on when the error came.
    std::string source, current;
    try {
        for (const SampleRule& rule : kSampleRules) {
            context_.RestoreAppDir();
            source = app + rule.file;
            current.clear();
            // A missing source stops the whole routine; rules already copied stay in place.
            if (!context_.fileExist(source)) {
                context_.MsgBox("The file " + source + " is missing from the folder " + app +
                                ". Copy to the folder and try again.");
                return;
            }
            const std::string folder = context_.m_InstPath + rule.subfolder;
            const std::string file = folder + rule.file;
            // current follows the step in progress: the subfolder, then the Sample Rules parent
            // while it is made, then the target file, so an error message names that path.
            current = folder;
            if (!context_.DirectoryExist(folder)) {
                if (!context_.DirectoryExist(context_.m_InstPath + "Sample Rules")) {
                    current = context_.m_InstPath + "Sample Rules";
                    context_.fs().mkDir(current);
                    current = folder;
                }
                context_.fs().mkDir(folder);
                reportLine("Creating new directory : " + folder);
            }
            current = file;
            if (context_.fileExist(file)) {
                reportLine("Killing: " + file);
                context_.fs().kill(file);
            }
            reportLine("Copying new " + source + " to " + file);
            copier_.copyNow(source, file);
        }
    } catch (const platform::VbError& error) {
        // Any error ends the loop, so later rules are not copied; the message names source and
        // current only for path-not-found.
        context_.MsgBox(deployErrorText(error, source, current, "AddNewSigSizFilesErr error: ",
                                        "AddNewSigSizFilesErr error: "));
    }
}

}  // namespace shiftwell
