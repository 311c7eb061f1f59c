// DeleteEODFiles: the old EOD files (Quorvanta_RA\*.EOD) of every data
// location that the installation's index DataTables\Q_IDX1.BTR names.
//
// The location is the path field of each of the index's records
// (common/btr_record_layout.h), read by its rule. Each location's files are
// deleted once, however often the index names it. The index is only read,
// and closed on every path out.
#include <cctype>
#include <string>
#include <vector>

#include "common/btr_record_layout.h"
#include "common/code_page.h"
#include "platform/files.h"
#include "platform/vb_error.h"
#include "shiftwell/migration/migration.h"

namespace shiftwell::migration {
namespace {

namespace btr = common::btr;

constexpr char kEodPattern[] = "Quorvanta_RA\\*.EOD";

// Code page 1252 to UTF-8; a byte the code page leaves undefined is passed
// over.
std::string fromCodePage1252(const std::string& bytes) {
    std::string defined;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D) defined += c;
    }
    return common::utf8FromWindows1252(defined).value_or(defined);
}

// The location a record names, or the empty text when it names none.
std::string locationOf(const std::string& record) {
    std::string text = fromCodePage1252(record.substr(btr::kPathOffset, btr::kPathLength));
    text.erase(text.find_last_not_of(btr::kPathPadding) + 1);
    if (text.size() >= 2) {
        std::string driveMark = text.substr(1, 2);
        for (char& c : driveMark) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (driveMark != ":\\") text.clear();
    }
    const std::size_t zero = text.find(btr::kPathEnd, 1);
    if (zero != std::string::npos) text.erase(zero);
    return text;
}

}  // namespace

bool Migration::DeleteEODFiles() {
    if (noDestination("DeleteEODFiles")) return false;
    std::vector<std::string> locations;
    std::string lastPath;
    try {
        const std::string index = context_.m_InstPath + btr::kIndexFile;
        if (!context_.fileExist(index)) return false;
        const std::string searching = "Searching old EOD files...";
        context_.AddProcessingItem(searching);
        context_.WriteLog(searching);
        {
            platform::RecordFile file =
                platform::RecordFile::openForReading(context_.fs(), index, btr::kRecordLength);
            const std::int64_t records = file.recordCount();
            for (std::int64_t n = 1; n <= records; ++n) {
                lastPath = locationOf(file.get(n));
                if (!lastPath.empty() && context_.fileExist(lastPath + kEodPattern)) {
                    bool listed = false;
                    for (const std::string& location : locations) listed = listed || location == lastPath;
                    const std::string line =
                        (listed ? "Duplicate: " : "Removing: ") + lastPath + kEodPattern;
                    if (!listed) locations.push_back(lastPath);
                    context_.AddProcessingItem(line);
                    context_.WriteLog(line);
                }
                context_.DoEvents();
            }
        }
        for (const std::string& location : locations) {
            lastPath = location;
            if (context_.fileExist(location + kEodPattern)) context_.fs().kill(location + kEodPattern);
            context_.DoEvents();
        }
    } catch (const platform::VbError& error) {
        context_.MsgBox("DeleteEODFilesErr: " + std::to_string(error.number()) + "  " + lastPath +
                        kEodPattern);
    }
    return false;
}

}  // namespace shiftwell::migration
