// The standard world: old Quorvanta installations as an operator's machine
// holds them before an upgrade.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "world/sandbox.h"

namespace world {

struct Installation {
    std::string folder;                       // "D:\Trading\Stocks"
    std::vector<std::string> dataLocations;   // folders named in DataTables\Q_IDX1.BTR
    bool gblFiles = true;                     // *.GBL files in the folder
    bool layoutFile = true;                   // QuorAtbLayout.atb
};

struct WorldSpec {
    std::vector<Installation> installations;
    bool sharedData = true;  // C:\Data\CLCDATA with a subfolder and EOD files
    std::optional<std::filesystem::path> distFolder;  // copied to upgradeFolder
    std::string upgradeFolder = "C:\\Upgrade";        // Shiftwell's folder
};

// Two relocated installations on D:, one in place under C:\Program Files.
WorldSpec standardWorldSpec(std::optional<std::filesystem::path> distFolder = std::nullopt);

// Lays the world out in the sandbox: Program Files, the documents and system
// folders (Wine's defaults for the current user), the installations with their
// markers and data, the shared market data, and Shiftwell's folder.
void buildWorld(const Sandbox& sandbox, const WorldSpec& spec);

// The documents folder the platform's defaults give for the current user.
std::string defaultDocumentsFolder();

}  // namespace world
