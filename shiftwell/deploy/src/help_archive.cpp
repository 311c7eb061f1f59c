/*
 * Reads a zip archive's central directory one entry at a time, turning each into an ArchiveEntry,
 * and streams a chosen entry's bytes to a sink. If the archive does not open, archive_ stays empty
 * and first, next and extract all return false. first rewinds and must start each walk; next
 * carries on from the entry last read.
 */
#include "shiftwell/deploy/help_archive.h"

#include <algorithm>

namespace shiftwell {

namespace {

constexpr std::size_t kNameBuffer = 255;

ArchiveEntry helpEntry(const zip::Entry& stored) {
    ArchiveEntry entry;
    // The name is cut to at most 255 bytes and then at its first NUL, so "a.chm\0x" gives "a.chm".
    const std::string_view name(stored.name.data(), std::min(stored.name.size(), kNameBuffer));
    entry.name = std::string(name.substr(0, name.find('\0')));
    entry.size = stored.size;
    entry.crc = stored.crc;
    const zip::EntryDate date = zip::entryDate(stored);
    entry.date.tm_year = date.year;
    // tm_mon counts from 0: month 1 is stored as 0.
    entry.date.tm_mon = date.month - 1;
    entry.date.tm_mday = date.day;
    entry.date.tm_hour = date.hour;
    entry.date.tm_min = date.minute;
    entry.date.tm_sec = date.second;
    entry.stored = stored;
    return entry;
}

}  // namespace

HelpArchive::HelpArchive(const std::filesystem::path& hostPath) {
    zip::Result<zip::Archive> opened = zip::Archive::open(hostPath);
    if (auto* archive = std::get_if<zip::Archive>(&opened)) archive_.emplace(std::move(*archive));
}

bool HelpArchive::first() {
    if (!archive_) return false;
    archive_->rewind();
    return step();
}

bool HelpArchive::next() { return archive_ && step(); }

// The next entry of the central directory: false after the last and at a
// damaged header; an entry the reader refuses is positioned on without one.
bool HelpArchive::step() {
    current_.reset();
    zip::Result<std::optional<zip::Entry>> next = archive_->nextEntry();
    // current_ stays empty here, so a refused entry lets the walk go on with nothing to read.
    if (std::holds_alternative<zip::Error>(next)) return std::get<zip::Error>(next).fault == zip::Fault::Entry;
    const std::optional<zip::Entry>& entry = std::get<std::optional<zip::Entry>>(next);
    if (!entry) return false;
    current_ = helpEntry(*entry);
    return true;
}

bool HelpArchive::extract(const ArchiveEntry& entry, const Sink& sink, std::string& refusal) {
    refusal.clear();
    // The size limit is checked first, so an oversized entry gets a reason; a zero-size entry or a
    // closed archive fails without one.
    if (entry.size > kMaxHelpEntrySize) {
        refusal = "it declares " + std::to_string(entry.size) + " bytes";
        return false;
    }
    if (entry.size == 0 || !archive_) return false;
    std::uint64_t total = 0;
    const std::optional<zip::Error> error = archive_->extract(entry.stored, [&](const char* bytes, std::size_t count) {
        sink(bytes, count);
        total += count;
    });
    if (!error) return true;
    switch (error->fault) {
        case zip::Fault::Size:
            refusal = "its bytes do not match its declared size of " + std::to_string(entry.size) + " bytes";
            break;
        case zip::Fault::Checksum:
            refusal = "its bytes do not match its checksum";
            break;
        case zip::Fault::Read:
            // A read failure before any byte reached the sink leaves refusal empty, as an entry
            // that does not open does.
            if (total > 0) refusal = "its bytes cannot be read past byte " + std::to_string(total);
            break;
        case zip::Fault::Archive:
        case zip::Fault::Entry:
            break;  // the entry does not open: the next one is tried
    }
    return false;
}

bool safeEntryName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace shiftwell
