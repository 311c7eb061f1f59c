#include "accruon/run.h"

#include <optional>
#include <stdexcept>

#include "accruon/argument_text.h"
#include "accruon/check_input_path.h"
#include "accruon/leading_options.h"
#include "accruon/price_file.h"
#include "accruon/yield_file.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/vb_error.h"

namespace accruon {

namespace {

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::optional<platform::Environment> startEnvironment(const std::vector<std::string>& platformArguments,
                                                      const std::filesystem::path& programHostFolder,
                                                      const MessageOutlet& tell) {
    try {
        std::vector<std::string> unused;
        const platform::PlatformOptions options = platform::takePlatformOptions(platformArguments, unused);
        return platform::makeEnvironment(options, programHostFolder);
    } catch (const std::exception& e) {
        tell({std::string("Cannot start: ") + e.what()});
        return std::nullopt;
    }
}

// A relative path names a file in the folder the program was started from,
// as on Windows (through Z:, the host's root, when no other drive holds it);
// only where Z: is mapped elsewhere and that folder lies on no drive does
// the program's own folder stand in for it.
void startInCallersFolder(platform::FileSystem& fs) {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec) return;
    if (const auto windowsPath = fs.toWindows(here)) {
        try {
            fs.setCurrentDirectory(windowsPath->text());
        } catch (const platform::VbError&) {
            // stays in the program's folder
        }
    }
}

std::string fullPathOrAsGiven(const platform::FileSystem& fs, std::string_view path) {
    try {
        return fs.fullPathText(path);
    } catch (const platform::VbError&) {
        return std::string(path);
    }
}

std::string describeYieldFileError(const YieldFileError& error, const std::string& yieldFile) {
    if (error.line() == 0) return "Error reading " + inQuotes(yieldFile) + ": " + error.cause();
    return "Error in line " + std::to_string(error.line()) + " of " + inQuotes(yieldFile) + ": " + error.cause();
}

// Creates or empties the price file and writes it; a failure leaves what
// was written so far.
void writePriceFile(platform::FileSystem& fs, std::string_view path, const PriceSeries& series) {
    platform::TextWriter writer = platform::TextWriter::open(fs, path, platform::TextMode::Output);
    writePriceLines(series, [&writer](std::string_view block) { writer.write(block); });
    writer.close();
}

}  // namespace

int runAccruon(const std::vector<std::string>& arguments, const std::filesystem::path& programHostFolder,
               const NumberFormat& format, const MessageOutlet& tell) {
    const LeadingOptions leading = splitLeadingOptions(arguments);
    const ArgumentText text = splitArgumentText(joinArguments(leading.rest));
    if (text.form == ArgumentText::Form::Empty) {
        tell({std::string(kBadPathOrSyntax), /*beep=*/true});
        return kExitFailure;
    }
    if (text.form == ArgumentText::Form::NoBlank) {
        tell({std::string(kBadPathOrSyntax)});
        return kExitFailure;
    }

    std::optional<platform::Environment> env = startEnvironment(leading.platformArguments, programHostFolder, tell);
    if (!env) return kExitFailure;
    platform::FileSystem& fs = *env->fs;
    startInCallersFolder(fs);

    const InputPathCheck input = CheckInputPath(fs, env->programFolder, text.inputPath);
    if (!input.accepted) {
        tell({std::string(kBadPathOrSyntax) + std::string(kFileNotFound) + input.path});
        return kExitFailure;
    }

    PriceSeries series;
    try {
        series = convertYieldFile(input.hostFile, format);
    } catch (const YieldFileError& e) {
        tell({describeYieldFileError(e, fullPathOrAsGiven(fs, input.path))});
        return kExitFailure;
    }

    try {
        writePriceFile(fs, text.outputPath, series);
    } catch (const platform::VbError& e) {
        tell({"Error writing the price file " + inQuotes(fullPathOrAsGiven(fs, text.outputPath)) + ": " +
              std::string(e.description()) + " (error " + std::to_string(e.number()) + ")"});
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace accruon
