#include "shiftwell/relocation/market_index.h"

#include "common/btr_record_layout.h"
#include "platform/files.h"
#include "platform/vb_error.h"
#include "platform/win_path.h"
#include "common/code_page.h"

namespace shiftwell {
namespace {

namespace btr = common::btr;

// The path field ready to store: Windows-1252, blank-padded, cut at 255.
std::string pathField(const std::string& folder) {
    std::optional<std::string> bytes = common::windows1252FromUtf8(folder);
    if (!bytes) {
        throw platform::VbError(platform::vberr::kBadFileName,
                                "rewriteMarketIndex: " + folder + " has a character Windows-1252 cannot hold");
    }
    bytes->resize(btr::kPathLength, btr::kPathPadding);
    return *bytes;
}

// Whether a stored path names the folder; a path that is not Windows-1252
// names nothing.
bool namesFolder(std::string_view field, const std::string& lowerFolder) {
    const std::optional<std::string> path = common::utf8FromWindows1252(platform::trimBlanks(field));
    return path && platform::foldCase(*path).find(lowerFolder) != std::string::npos;
}

// Whether any record of an existing index names the folder. Read only, so
// that an index with nothing to rewrite may be read-only.
bool anyRecordNames(platform::FileSystem& fs, const std::string& indexFile, const std::string& lowerOld) {
    platform::RecordFile file = platform::RecordFile::openForReading(fs, indexFile, btr::kRecordLength);
    const std::int64_t count = file.recordCount();
    for (std::int64_t n = 1; n <= count; ++n) {
        const std::string record = file.get(n);
        if (namesFolder(std::string_view(record).substr(btr::kPathOffset, btr::kPathLength), lowerOld)) return true;
    }
    return false;
}

}  // namespace

std::size_t rewriteMarketIndex(platform::FileSystem& fs, const std::string& indexFile,
                               const std::string& oldFolder, const std::string& newFolder) {
    const std::string field = pathField(newFolder);
    const std::string lowerOld = platform::foldCase(oldFolder);
    if (fs.isFile(indexFile) && !anyRecordNames(fs, indexFile, lowerOld)) return 0;
    platform::RecordFile file = platform::RecordFile::open(fs, indexFile, btr::kRecordLength);
    std::size_t rewritten = 0;
    const std::int64_t count = file.recordCount();
    for (std::int64_t n = 1; n <= count; ++n) {
        std::string record = file.get(n);
        if (!namesFolder(std::string_view(record).substr(btr::kPathOffset, btr::kPathLength), lowerOld)) {
            continue;
        }
        record.replace(btr::kPathOffset, btr::kPathLength, field);
        file.put(n, record);
        ++rewritten;
    }
    file.close();
    return rewritten;
}

}  // namespace shiftwell
