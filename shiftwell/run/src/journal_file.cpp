#include "shiftwell/run/journal_file.h"

#include <fstream>
#include <iterator>

#include "platform/durable_replace.h"
#include "platform/host_path_text.h"
#include "platform/vb_error.h"

namespace shiftwell {
namespace {

// The new journal's name while it is written: hidden, beside the journal.
constexpr char kPartName[] = ".QuorvantaUpgrade.Journal.part";

}  // namespace

JournalFile::JournalFile(platform::FileSystem& fs, std::string appPath)
    : fs_(fs), appPath_(std::move(appPath)) {}

std::optional<RunJournal> JournalFile::read() const {
    const std::optional<std::filesystem::path> host = fs_.findHost(path());
    if (!host) return std::nullopt;
    std::ifstream in(*host, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    if (!in && !in.eof()) {
        throw JournalError("RunJournal error: " + path() + " cannot be read");
    }
    std::string problem;
    std::optional<RunJournal> journal = ParseJournal(text, problem);
    if (!journal) throw JournalError("RunJournal error: " + path() + " cannot be used: " + problem);
    return journal;
}

void JournalFile::write(const RunJournal& journal) {
    std::filesystem::path host;
    try {
        host = fs_.hostForCreate(path());
    } catch (const platform::VbError& error) {
        throw JournalError("RunJournal error: " + path() + ": " + std::to_string(error.number()) + " " +
                           error.what());
    }
    const std::filesystem::path part = host.parent_path() / kPartName;
    const std::string text = JournalText(journal);
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
            throw JournalError("RunJournal error: " + path() + " cannot be written (" +
                               platform::hostText(part) + ")");
        }
    }
    std::string cause;
    if (!platform::replaceDurably(part, host, cause)) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        throw JournalError("RunJournal error: " + path() + " cannot be written: " + cause);
    }
}

}  // namespace shiftwell
