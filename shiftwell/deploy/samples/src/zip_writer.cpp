/*
 * Builds a zip archive in memory and writes it out. For each member, the local header and data go
 * into one buffer while the matching central directory record goes into a second. After the last
 * member, the directory and the end record are appended. Members are raw-deflated unless marked
 * stored, and the CRC-32 is always taken over the uncompressed content. Sizes, offsets and counts
 * are written into 32-bit and 16-bit fields.
 */
#include "shiftwell/samples/zip_writer.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "shiftwell/zip/zip_layout.h"

namespace samples {

namespace layout = shiftwell::zip::layout;

namespace {

// Appends little-endian numbers and names.
class Bytes {
public:
    // Writes the low byte first, so u16(0x1234) appends 0x34 0x12; u16 keeps only the low two
    // bytes of its argument.
    void u16(std::uint32_t value) { put(value, 2); }
    void u32(std::uint32_t value) { put(value, 4); }
    void text(const std::string& value) { out_ += value; }
    std::size_t size() const { return out_.size(); }
    std::string take() { return std::move(out_); }

private:
    void put(std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) out_ += static_cast<char>((value >> (8 * i)) & 0xff);
    }
    std::string out_;
};

// The DOS year counts from 1980: a full year of 2008 gives 28, and a year counted from 1900 (80 or
// more) such as 108 also gives 28. For 14 March 2008: (28<<9)|(3<<5)|14 = 14446.
std::uint16_t dosDate(const std::tm& date) {
    int year = date.tm_year;
    if (year >= 1980) year -= 1980;
    else if (year >= 80) year -= 80;
    return static_cast<std::uint16_t>((year << 9) | ((date.tm_mon + 1) << 5) | date.tm_mday);
}

// Seconds are stored in two-second units; 09:30:00 gives (9<<11)|(30<<5) = 19392.
std::uint16_t dosTime(const std::tm& date) {
    return static_cast<std::uint16_t>((date.tm_hour << 11) | (date.tm_min << 5) | (date.tm_sec / 2));
}

// Compresses in a single call. The output buffer is sized by deflateBound, so Z_FINISH must reach
// Z_STREAM_END; any other result throws. deflateEnd runs before that check, so the stream is
// released either way.
std::string deflated(const ZipMember& member) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, layout::kRawDeflateWindowBits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("zipBytes: cannot compress " + member.name);
    }
    std::string out(deflateBound(&z, static_cast<uLong>(member.content.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.content.data()));
    z.avail_in = static_cast<uInt>(member.content.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    // Trims the buffer to the bytes deflate actually produced.
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END) throw std::runtime_error("zipBytes: cannot compress " + member.name);
    return out;
}

// The fields that the local and the central header share, from "version
// needed" to the name's length.
void commonFields(Bytes& out, const ZipMember& member, std::uint32_t crc, std::size_t compressedSize) {
    // The local and central headers both take these fields from here, so they always agree. A
    // flags value of 0 means the CRC and sizes are in the header and no data descriptor follows.
    out.u16(layout::kVersionDeflate);
    out.u16(0);  // flags
    out.u16(member.stored ? layout::method::kStored : layout::method::kDeflated);
    out.u16(dosTime(member.date));
    out.u16(dosDate(member.date));
    out.u32(crc);
    out.u32(static_cast<std::uint32_t>(compressedSize));
    out.u32(static_cast<std::uint32_t>(member.content.size()));
    out.u16(static_cast<std::uint32_t>(member.name.size()));
}

}  // namespace

std::string zipBytes(const std::vector<ZipMember>& members) {
    Bytes archive, directory;
    for (const ZipMember& m : members) {
        const std::string data = m.stored ? m.content : deflated(m);
        // crc32(0, Z_NULL, 0) yields zlib's initial CRC value, which is then updated over the
        // member's content.
        const auto crc = static_cast<std::uint32_t>(
            crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(m.content.data()), static_cast<uInt>(m.content.size())));
        // The archive's size before this member's local header is that header's offset, which the
        // central record stores so a reader can find the entry.
        const auto localOffset = static_cast<std::uint32_t>(archive.size());

        archive.u32(layout::local::kSignature);
        commonFields(archive, m, crc, data.size());
        archive.u16(0);  // extra field
        archive.text(m.name);
        archive.text(data);

        directory.u32(layout::central::kSignature);
        directory.u16(layout::kVersionDeflate);  // made by
        commonFields(directory, m, crc, data.size());
        directory.u16(0);  // extra field
        directory.u16(0);  // comment
        directory.u16(0);  // disk
        directory.u16(0);  // internal attributes
        directory.u32(0);  // external attributes
        directory.u32(localOffset);
        directory.text(m.name);
    }
    // The central directory starts right after the last local entry; its offset and length go into
    // the end record.
    const auto centralOffset = static_cast<std::uint32_t>(archive.size());
    const auto centralSize = static_cast<std::uint32_t>(directory.size());
    archive.text(directory.take());
    archive.u32(layout::eocd::kSignature);
    archive.u16(0);  // this disk
    archive.u16(0);  // the central directory's disk
    // Single-disk archive: the entry count on this disk and the total count are the same value.
    archive.u16(static_cast<std::uint32_t>(members.size()));
    archive.u16(static_cast<std::uint32_t>(members.size()));
    archive.u32(centralSize);
    archive.u32(centralOffset);
    archive.u16(0);  // comment
    return archive.take();
}

void writeZip(const std::filesystem::path& archive, const std::vector<ZipMember>& members) {
    // The whole archive is built before the file is opened, so a compression failure throws
    // without touching the file.
    const std::string bytes = zipBytes(members);
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the stream before the check, so a failed final write is caught too.
    out.close();
    if (!out) throw std::runtime_error("writeZip: cannot write " + archive.string());
}

}  // namespace samples
