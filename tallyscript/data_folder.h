// The shared Data folder under the user's documents folder and the paths of
// the converter, its yield file, its price file and the batch file in it.
#pragma once

#include <string>
#include <string_view>

namespace tallyscript {

struct BatchPaths {
    std::string dataFolder;  // documents folder + "\Data"
    std::string converter;
    std::string yieldFile;
    std::string priceFile;
    std::string batchFile;
};

// The paths for a documents folder (trailing blanks are dropped; an empty
// folder gives paths beginning "\Data").
BatchPaths batchPathsFor(std::string_view documentsFolder);

// True when the program's folder (trailing blanks dropped) begins with the
// data folder, letter case ignored. A folder below the data folder passes,
// and so does one whose name merely continues it ("...\Data2").
bool startsWithDataFolder(std::string_view programFolder, std::string_view dataFolder);

}  // namespace tallyscript
