// The layout of a zip archive, as far as the reader and the writer of the
// help archive use it: the records' signatures, fixed sizes and the offsets
// of their fields (all little-endian). Every number the two read or write
// about the format is named here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace shiftwell::zip::layout {

// End of central directory record (at the archive's end, before its comment).
namespace eocd {
inline constexpr std::uint32_t kSignature = 0x06054b50;
inline constexpr std::size_t kSize = 22;  // without the comment
inline constexpr std::size_t kMaxComment = 0xffff;
inline constexpr std::size_t kDisk = 4;
inline constexpr std::size_t kCentralDisk = 6;
inline constexpr std::size_t kEntriesOnDisk = 8;
inline constexpr std::size_t kEntries = 10;
inline constexpr std::size_t kCentralSize = 12;
inline constexpr std::size_t kCentralOffset = 16;
inline constexpr std::size_t kCommentLength = 20;
}  // namespace eocd

// Zip64 end of central directory locator: just before the record above
// when the archive is a zip64 one.
namespace zip64_locator {
inline constexpr std::uint32_t kSignature = 0x07064b50;
inline constexpr std::size_t kSize = 20;
}  // namespace zip64_locator

// Central directory file header, one per entry.
namespace central {
inline constexpr std::uint32_t kSignature = 0x02014b50;
inline constexpr std::size_t kSize = 46;  // without name, extra field and comment
inline constexpr std::size_t kVersionMadeBy = 4;
inline constexpr std::size_t kVersionNeeded = 6;
inline constexpr std::size_t kFlags = 8;
inline constexpr std::size_t kMethod = 10;
inline constexpr std::size_t kTime = 12;
inline constexpr std::size_t kDate = 14;
inline constexpr std::size_t kCrc = 16;
inline constexpr std::size_t kCompressedSize = 20;
inline constexpr std::size_t kSize32 = 24;  // uncompressed size
inline constexpr std::size_t kNameLength = 28;
inline constexpr std::size_t kExtraLength = 30;
inline constexpr std::size_t kCommentLength = 32;
inline constexpr std::size_t kDiskStart = 34;
inline constexpr std::size_t kInternalAttributes = 36;
inline constexpr std::size_t kExternalAttributes = 38;
inline constexpr std::size_t kLocalOffset = 42;
}  // namespace central

// Local file header, before each entry's data.
namespace local {
inline constexpr std::uint32_t kSignature = 0x04034b50;
inline constexpr std::size_t kSize = 30;  // without name and extra field
inline constexpr std::size_t kVersionNeeded = 4;
inline constexpr std::size_t kFlags = 6;
inline constexpr std::size_t kMethod = 8;
inline constexpr std::size_t kTime = 10;
inline constexpr std::size_t kDate = 12;
inline constexpr std::size_t kCrc = 14;
inline constexpr std::size_t kCompressedSize = 18;
inline constexpr std::size_t kSize32 = 22;  // uncompressed size
inline constexpr std::size_t kNameLength = 26;
inline constexpr std::size_t kExtraLength = 28;
}  // namespace local

// General purpose flag bits.
namespace flag {
inline constexpr std::uint16_t kEncrypted = 1u << 0;
inline constexpr std::uint16_t kDataDescriptor = 1u << 3;  // crc and sizes follow the data
inline constexpr std::uint16_t kStrongEncryption = 1u << 6;
inline constexpr std::uint16_t kMaskedHeaders = 1u << 13;  // central directory encrypted
}  // namespace flag

// Compression methods.
namespace method {
inline constexpr std::uint16_t kStored = 0;
inline constexpr std::uint16_t kDeflated = 8;
}  // namespace method

// A 32-bit size or offset of all ones (or a count of 0xffff) says that the
// real value is in a zip64 extra field.
inline constexpr std::uint32_t kZip64Marker32 = 0xffffffffu;
inline constexpr std::uint16_t kZip64Marker16 = 0xffffu;

// The version needed to extract that the writer declares: 2.0, deflate.
inline constexpr std::uint16_t kVersionDeflate = 20;

// The raw deflate stream of an entry, as zlib's inflateInit2/deflateInit2
// take it: a window of 2^15 bytes, no zlib header.
inline constexpr int kRawDeflateWindowBits = -15;

}  // namespace shiftwell::zip::layout
