// A bare RunContext over a sandbox machine (C: and D:, Shiftwell in
// C:\Upgrade), with the relocation and deployment phases built over it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/special_folders.h"
#include "run_test_support.h"
#include "shiftwell/deploy/deployment.h"
#include "shiftwell/relocation/relocation.h"
#include "world/sandbox.h"

namespace reltest {

class PhaseSandbox : public ::testing::Test {
protected:
    PhaseSandbox();

    std::string documents() const { return special.documents(); }
    std::string programFiles() const { return special.programFiles(); }
    // The lines of a sandbox file, split at CR LF.
    std::vector<std::string> lines(const std::string& winPath) const;
    // Lines of the processing list that begin with `prefix`.
    std::vector<std::string> processingStarting(const std::string& prefix) const;
    // Every file and folder under a Windows folder, relative to it, sorted
    // (folders end with "\").
    std::vector<std::string> tree(const std::string& winFolder) const;

    world::Sandbox box;
    std::unique_ptr<platform::FileSystem> fs;
    platform::SpecialFolders special{platform::Settings{}};
    runtest::RecordingView view;
    std::unique_ptr<shiftwell::RunContext> context;
    shiftwell::CopyLedger ledger;
    std::unique_ptr<shiftwell::VerifiedCopier> copier;
    std::unique_ptr<shiftwell::Deployment> deployment;
    std::unique_ptr<shiftwell::Relocation> relocation;
};

}  // namespace reltest
