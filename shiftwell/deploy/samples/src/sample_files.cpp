/*
 * Writes the sample files delivered beside Shiftwell: eleven rule files, a zip help archive with
 * one help file per edition, a program file carrying the Professional edition marker, and seed
 * data folders. The program file's marker is laid out as the edition scan reads it, in UTF-16LE
 * without its final zero byte. Any write that fails throws std::runtime_error naming the file.
 */
#include "shiftwell/samples/sample_files.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>

#include "shiftwell/samples/zip_writer.h"

namespace samples {
namespace {

namespace fs = std::filesystem;

// Parent folders are made first so that nested targets such as Data/ClcData work; a stream that
// could not be opened also fails its write, so the single check after writing catches both cases.
void write(const fs::path& file, std::string_view content) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("writeDeliveredSamples: cannot write " + file.string());
}

// Follows each byte with a zero byte, which is UTF-16LE only for ASCII text: "Pro" becomes
// 'P',0,'r',0,'o',0.
std::string utf16(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

struct Rule {
    const char* file;
    const char* text;
};

// The same eleven names as kSampleRules, without the leading "\", written at the top of `dist`.
constexpr std::array<Rule, 11> kRules{{
    {"#8913_Step.Sig", "' Step signal on the #8913 series\r\nBUY WHEN Close > Average(Close, 20)\r\n"},
    {"#8913_Step_Batch.Sig", "' Step signal, batch form\r\nBATCH\r\nBUY WHEN Close > Average(Close, 20)\r\n"},
    {"MVO BATCH futures.sig", "' Mean-variance weights for futures\r\nBATCH\r\nOPTIMIZE MVO FUTURES\r\n"},
    {"MVO BATCH funds.sig", "' Mean-variance weights for funds\r\nBATCH\r\nOPTIMIZE MVO FUNDS\r\n"},
    {"Returns_to_GBL.sig", "' Daily returns into the global table\r\nEXPORT RETURNS\r\n"},
    {"Returns_to_GBL_Futures_#8913.sig", "' Futures returns of #8913 into the global table\r\nEXPORT RETURNS FUTURES\r\n"},
    {"view_Covariance_Matrix_to_GBL.sig", "' Covariance matrix into the global table\r\nEXPORT COVARIANCE\r\n"},
    {"view_RiskFreeRate_to_GBL[1].sig", "' Risk-free rate into the global table\r\nEXPORT RISKFREE\r\n"},
    {"#8913_Step.Siz", "' Position size for the step signal\r\nSIZE 100 SHARES\r\n"},
    {"ReAllocate.siz", "' Reallocate equally\r\nSIZE EQUAL\r\n"},
    {"reAllocate_Futures_#8913.siz", "' Reallocate futures of #8913\r\nSIZE EQUAL FUTURES\r\n"},
}};

// The year is full and the month counts from 0, as ZipMember's date expects, so this is 14 March
// 2008, 09:30:00.
std::tm helpDate() {
    std::tm t{};
    t.tm_year = 2008;
    t.tm_mon = 2;
    t.tm_mday = 14;
    t.tm_hour = 9;
    t.tm_min = 30;
    return t;
}

}  // namespace

std::string sampleProgram(std::string_view editionMarker) {
    std::string exe = "MZ sample Quorvanta program\r\n";
    exe += std::string(64, '\0');
    exe += utf16("ProductName");
    exe += std::string(2, '\0');
    std::string marker = utf16(editionMarker);
    marker.pop_back();  // the marker ends without its last zero byte
    // The resize below leaves at least 32 zero bytes after the marker and pads a short file out to
    // 1024 bytes.
    exe += marker;
    // Padded as a real program file is: the download takes any reply under
    // 351 bytes for a message from the server.
    exe.resize(std::max<std::size_t>(exe.size() + 32, 1024), '\0');
    return exe;
}

std::string sampleHelp(std::string_view edition) {
    return "ITSF sample help file, Quorvanta " + std::string(edition) + " edition\r\n";
}

void writeDeliveredSamples(const fs::path& dist) {
    for (const Rule& rule : kRules) write(dist / rule.file, rule.text);
    // Both help files are deflated (stored is left false), one entry per edition name.
    writeZip(dist / "HComb.Ifo", {{"Quorvanta_Help_Pro.chm", sampleHelp("Pro"), helpDate()},
                                  {"Quorvanta_Help_Std.chm", sampleHelp("Std"), helpDate()}});
    // The program goes into its own sample-download subfolder, not next to the rule files.
    write(dist / "sample-download" / "Quorvanta.Exe", sampleProgram("Professional_Edition"));
    write(dist / "Selects-CSI" / "Selects.txt", "Sample selection list\r\nIBM\r\nMSFT\r\n");
    write(dist / "Rates" / "Mm0.txt",
          "01/02/2008,4.25\r\n01/03/2008,4.26\r\n01/04/2008,4.24\r\n01/07/2008,4.27\r\n");
    write(dist / "Data" / "ReadMe.txt", "Shared Quorvanta data\r\n");
    write(dist / "Data" / "ClcData" / "Sample_Index.dat", "sample market-data index\r\n");
}

}  // namespace samples
