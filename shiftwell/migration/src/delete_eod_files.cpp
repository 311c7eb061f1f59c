// DeleteEODFiles: the old EOD files (Quorvanta_RA\*.EOD) of every data
// location that the installation's index DataTables\Q_IDX1.BTR names.
//
// The index is a file of 341-byte records; the location is the 255-byte
// path field at offset 31 (code page 1252, blank-filled or ended by a zero
// byte, "X:\...\" with its trailing backslash). Each location's files are
// deleted once, however often the index names it. The index is only read,
// and closed on every path out.
#include <iconv.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/vb_error.h"
#include "shiftwell/migration/migration.h"

namespace shiftwell::migration {
namespace {

constexpr std::size_t kIndexRecordLength = 341;
constexpr std::size_t kPathOffset = 31;
constexpr std::size_t kPathLength = 255;
constexpr char kEodPattern[] = "Quorvanta_RA\\*.EOD";

// Code page 1252 to UTF-8 (the bytes as they are if the system lacks it).
std::string fromCodePage1252(const std::string& bytes) {
    const iconv_t convert = iconv_open("UTF-8", "CP1252");
    if (convert == reinterpret_cast<iconv_t>(-1)) return bytes;
    std::string out(bytes.size() * 3, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0 && iconv(convert, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) {
        // A byte the code page leaves undefined is passed over.
        ++in;
        --inLeft;
    }
    iconv_close(convert);
    out.resize(out.size() - outLeft);
    return out;
}

// The location a record names, or the empty text when it names none.
std::string locationOf(const std::string& record) {
    std::string text = fromCodePage1252(record.substr(kPathOffset, kPathLength));
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.size() >= 2) {
        std::string driveMark = text.substr(1, 2);
        for (char& c : driveMark) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (driveMark != ":\\") text.clear();
    }
    const std::size_t zero = text.find('\0', 1);
    if (zero != std::string::npos) text.erase(zero);
    return text;
}

}  // namespace

bool Migration::DeleteEODFiles() {
    if (noDestination("DeleteEODFiles")) return false;
    std::vector<std::string> locations;
    std::string lastPath;
    try {
        const std::string index = context_.m_InstPath + "DataTables\\Q_IDX1.BTR";
        if (!context_.fileExist(index)) return false;
        const std::string searching = "Searching old EOD files...";
        context_.AddProcessingItem(searching);
        context_.WriteLog(searching);
        {
            platform::RecordFile file =
                platform::RecordFile::openForReading(context_.fs(), index, kIndexRecordLength);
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
