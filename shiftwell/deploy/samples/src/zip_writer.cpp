#include "shiftwell/samples/zip_writer.h"

#include <zip.h>

#include <stdexcept>

namespace samples {

void writeZip(const std::filesystem::path& archive, const std::vector<ZipMember>& members) {
    zipFile zip = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) throw std::runtime_error("writeZip: cannot create " + archive.string());
    for (const ZipMember& m : members) {
        zip_fileinfo info{};
        info.tmz_date.tm_sec = static_cast<uInt>(m.date.tm_sec);
        info.tmz_date.tm_min = static_cast<uInt>(m.date.tm_min);
        info.tmz_date.tm_hour = static_cast<uInt>(m.date.tm_hour);
        info.tmz_date.tm_mday = static_cast<uInt>(m.date.tm_mday);
        info.tmz_date.tm_mon = static_cast<uInt>(m.date.tm_mon);
        info.tmz_date.tm_year = static_cast<uInt>(m.date.tm_year);
        const int method = m.stored ? 0 : Z_DEFLATED;
        if (zipOpenNewFileInZip(zip, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                Z_DEFAULT_COMPRESSION) != ZIP_OK ||
            zipWriteInFileInZip(zip, m.content.data(), static_cast<unsigned>(m.content.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            zipClose(zip, nullptr);
            throw std::runtime_error("writeZip: cannot write " + m.name + " into " + archive.string());
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK) throw std::runtime_error("writeZip: cannot close " + archive.string());
}

}  // namespace samples
