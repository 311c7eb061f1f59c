// Our own sample content for the files delivered beside Shiftwell.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace samples {

// A stand-in for a new program file: a small "MZ" file that carries the
// edition marker in UTF-16LE, as the real program's resources do.
std::string sampleProgram(std::string_view editionMarker);
// The help file text of one edition ("Pro" or "Std").
std::string sampleHelp(std::string_view edition);

// Writes every delivered sample into `dist` (Shiftwell's folder):
// the eleven sample rule files, HComb.Ifo, sample-download\Quorvanta.Exe
// (Professional), and the seed folders Selects-CSI, Rates, Data and
// Data\ClcData.
void writeDeliveredSamples(const std::filesystem::path& dist);

}  // namespace samples
