#include "data_folder.h"

#include "platform/win_path.h"

namespace tallyscript {

BatchPaths batchPathsFor(std::string_view documentsFolder) {
    BatchPaths paths;
    paths.dataFolder = std::string(platform::trimTrailingBlanks(documentsFolder)) + "\\Data";
    paths.converter = paths.dataFolder + "\\Accruon.exe";
    paths.yieldFile = paths.dataFolder + "\\Rates\\Mm0.txt";
    paths.priceFile = paths.dataFolder + "\\selects-csi\\90TB.txt";
    paths.batchFile = paths.dataFolder + "\\Accruon.Bat";
    return paths;
}

bool startsWithDataFolder(std::string_view programFolder, std::string_view dataFolder) {
    const std::string_view folder = platform::trimTrailingBlanks(programFolder);
    return platform::equalsNoCase(folder.substr(0, dataFolder.size()), dataFolder);
}

}  // namespace tallyscript
