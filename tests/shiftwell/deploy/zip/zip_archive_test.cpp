// The zip reader: archives of another writer and of ours read whole, and
// damaged archives (one field changed per case) refused with their exact
// error.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "shiftwell/samples/zip_writer.h"
#include "shiftwell/zip/zip_archive.h"
#include "shiftwell/zip/zip_layout.h"
#include "test_support/temp_folder.h"

namespace {

using shiftwell::zip::Archive;
using shiftwell::zip::Entry;
using shiftwell::zip::Error;
using shiftwell::zip::Fault;
namespace layout = shiftwell::zip::layout;

// What readAll gathers. entries[i] and contents[i] belong together, because both are pushed only
// once an entry has extracted without error.
struct Read {
    std::vector<Entry> entries;
    std::vector<std::string> contents;
};

// Every entry of the archive with its bytes; the first refusal met ends it.
std::variant<Read, Error> readAll(const std::filesystem::path& path) {
    auto opened = Archive::open(path);
    // A refusal from open is returned as is; no entry is read.
    if (auto* error = std::get_if<Error>(&opened)) return *error;
    Archive& archive = std::get<Archive>(opened);
    Read read;
    for (;;) {
        // nextEntry yields either an Error or an optional Entry, and the empty optional marks the
        // end of the directory.
        auto next = archive.nextEntry();
        if (auto* error = std::get_if<Error>(&next)) return *error;
        const auto& entry = std::get<std::optional<Entry>>(next);
        // An empty optional means every entry has been read, so what was gathered is the result.
        if (!entry) return read;
        std::string content;
        // extract hands the bytes over in pieces through the callback, so appending them rebuilds
        // the whole content; it returns an error only on failure.
        if (auto error = archive.extract(*entry, [&](const char* bytes, std::size_t n) { content.append(bytes, n); })) {
            return *error;
        }
        // Pushed only after extraction succeeded, so a failing entry leaves no half-filled record
        // behind.
        read.entries.push_back(*entry);
        read.contents.push_back(content);
    }
}

std::string deflatedText() {
    std::string text;
    char line[64];
    for (int i = 0; i < 400; ++i) {
        // The 64-byte buffer holds the 34 characters and the terminating NUL.
        std::snprintf(line, sizeof line, "Line %04d of the deflated entry.\r\n", i);
        text += line;
    }
    return text;
}

TEST(ZipArchive, ReadsTheArchivesOfAnotherWriterWithAndWithoutDataDescriptors) {
    // Both archives must read the same two entries, deflated then stored; the streamed one's names
    // say it uses data descriptors.
    for (const char* name : {"python-zipfile.zip", "python-streamed.zip"}) {
        const auto read = readAll(std::filesystem::path(QV_ZIP_DATA_DIR) / name);
        // gtest builds the streamed message only when the assertion fails, so std::get<Error> runs
        // only when read holds an Error.
        ASSERT_TRUE(std::holds_alternative<Read>(read)) << name << ": " << std::get<Error>(read).text;
        const Read& r = std::get<Read>(read);
        ASSERT_EQ(r.entries.size(), 2u) << name;
        EXPECT_EQ(r.entries[0].name, "deflated.txt");
        EXPECT_EQ(r.entries[0].method, layout::method::kDeflated);
        EXPECT_EQ(r.contents[0], deflatedText());
        EXPECT_EQ(r.entries[1].name, "stored.txt");
        EXPECT_EQ(r.entries[1].method, layout::method::kStored);
        EXPECT_EQ(r.contents[1], "stored entry bytes");
        // entryDate decodes the entry's stored date and time fields. Comparing all six as one
        // vector shows every field on a mismatch.
        const auto date = shiftwell::zip::entryDate(r.entries[0]);
        EXPECT_EQ((std::vector<int>{date.year, date.month, date.day, date.hour, date.minute, date.second}),
                  (std::vector<int>{2008, 3, 14, 9, 30, 12}));
    }
}

TEST(ZipArchive, ReadsOurOwnArchivesInPiecesAndEmptyEntriesAndArchives) {
    testsupport::TempFolder temp;
    // Larger than a piece of 64 KiB, compressed and not; bytes of every value.
    std::string big;
    // 7919 is odd, so i*7919 runs through all 256 byte values every 256 steps. For example, i=1
    // gives 7919 & 0xff = 239. The i/251 term shifts the pattern as it goes, and the 300000 bytes
    // span several 64 KiB pieces.
    for (std::size_t i = 0; i < 300000; ++i) big += static_cast<char>((i * 7919 + i / 251) & 0xff);
    // The last flag marks a stored member, so big data and empty data are each read both
    // compressed and stored; "e" also tests a one-character name.
    const std::vector<samples::ZipMember> members{
        {"big.bin", big, {}, false}, {"big-stored.bin", big, {}, true}, {"empty.txt", "", {}, false}, {"e", "", {}, true}};
    samples::writeZip(temp.path() / "ours.zip", members);
    const auto read = readAll(temp.path() / "ours.zip");
    ASSERT_TRUE(std::holds_alternative<Read>(read)) << std::get<Error>(read).text;
    const Read& r = std::get<Read>(read);
    // Entries come back in the order they were written.
    ASSERT_EQ(r.entries.size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(r.entries[i].name, members[i].name);
        EXPECT_EQ(r.contents[i], members[i].content) << members[i].name;
    }
    // An archive with no members must read as zero entries, not as an error.
    samples::writeZip(temp.path() / "none.zip", {});
    const auto none = readAll(temp.path() / "none.zip");
    ASSERT_TRUE(std::holds_alternative<Read>(none)) << std::get<Error>(none).text;
    EXPECT_TRUE(std::get<Read>(none).entries.empty());
}

// The base archive of the damage table: a stored entry, then a deflated one.
const std::string kStoredText = "stored entry bytes";

// Byte positions in an archive of two entries: both local headers, both central headers and the
// end of central directory record.
struct Offsets {
    std::size_t local1 = 0, local2 = 0, central1 = 0, central2 = 0, end = 0;
};

Offsets offsetsOf(const std::string& zip) {
    Offsets o;
    // Each search finds the first match of the header signature. The second search starts one past
    // the first, so it finds the next header.
    o.local1 = zip.find("PK\x03\x04");
    o.local2 = zip.find("PK\x03\x04", o.local1 + 1);
    o.central1 = zip.find("PK\x01\x02");
    o.central2 = zip.find("PK\x01\x02", o.central1 + 1);
    // rfind takes the last end record, since the record closes the archive.
    o.end = zip.rfind("PK\x05\x06");
    return o;
}

// Little-endian, low byte first: 200 is written as C8 00.
void put16(std::string& zip, std::size_t at, std::uint16_t value) {
    zip[at] = static_cast<char>(value & 0xff);
    zip[at + 1] = static_cast<char>(value >> 8);
}
// Little-endian over four bytes: 0x12345678 is written as 78 56 34 12.
void put32(std::string& zip, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}
std::uint32_t get32(const std::string& zip, std::size_t at) {
    std::uint32_t value = 0;
    // Each byte is cast to unsigned char first, so a byte of 0x80 or more is not sign-extended
    // into the higher bits.
    for (int i = 0; i < 4; ++i) value |= std::uint32_t{static_cast<unsigned char>(zip[at + i])} << (8 * i);
    return value;
}

// One damage case: a label, a change made to a fresh copy of the base, and the exact fault and
// text the refusal must carry.
struct Damage {
    const char* what;
    std::function<void(std::string& zip)> change;
    Fault fault;
    std::string text;
};

TEST(ZipArchive, DamagedArchivesAreRefusedWithTheirRoutineAndCause) {
    testsupport::TempFolder temp;
    // The stored entry comes first, so local1 and central1 belong to stored.txt and local2 and
    // central2 to deflated.txt.
    const std::string base =
        samples::zipBytes({{"stored.txt", kStoredText, {}, true}, {"deflated.txt", deflatedText(), {}, false}});
    const Offsets o = offsetsOf(base);
    // The deflated entry's compressed size, as its central header declares it.
    const std::uint32_t compressed2 = get32(base, o.central2 + layout::central::kCompressedSize);
    // Where deflated.txt's data begins: after the fixed part of its local header and its 12-byte
    // name.
    const std::size_t data2 = o.local2 + layout::local::kSize + std::strlen("deflated.txt");
    // The central directory spans from the first central header up to the end record.
    const std::size_t centralSize = o.end - o.central1;
    const std::string stored = "Archive::extract: stored.txt: ";
    const std::string deflated = "Archive::extract: deflated.txt: ";
    namespace c = layout::central;
    namespace l = layout::local;
    namespace e = layout::eocd;
    // Both headers of the given entry (1 or 2) changed alike.
    const auto both32 = [&](int entry, std::size_t centralField, std::size_t localField, std::uint32_t value) {
        // The inner lambda copies the offsets, fields and value, so the change stays valid after
        // it is stored in the case list.
        return [=](std::string& zip) {
            // Central and local headers are changed alike, so the check that they agree passes and
            // the case reaches the check it targets.
            put32(zip, (entry == 1 ? o.central1 : o.central2) + centralField, value);
            put32(zip, (entry == 1 ? o.local1 : o.local2) + localField, value);
        };
    };
    const std::vector<Damage> cases{
        {"empty file", [](std::string& zip) { zip.clear(); }, Fault::Archive,
         "Archive::open: the file is too short for a zip archive (0 bytes)"},
        {"truncated inside the end record", [](std::string& zip) { zip.resize(zip.size() - 5); }, Fault::Archive,
         "Archive::open: no end of central directory record"},
        {"truncated before the central directory",
         [&](std::string& zip) { zip.resize(o.central2); }, Fault::Archive,
         "Archive::open: no end of central directory record"},
        {"comment longer than the archive", [&](std::string& zip) { put16(zip, o.end + e::kCommentLength, 1); },
         Fault::Archive, "Archive::open: no end of central directory record"},
        {"central directory offset past the end record",
         [&](std::string& zip) { put32(zip, o.end + e::kCentralOffset, static_cast<std::uint32_t>(o.central1 + 1)); },
         Fault::Archive,
         "Archive::open: the central directory (offset " + std::to_string(o.central1 + 1) + ", " +
             std::to_string(centralSize) + " bytes) runs past its end record at offset " + std::to_string(o.end)},
        {"central directory size past the end record",
         [&](std::string& zip) { put32(zip, o.end + e::kCentralSize, 0x7fffffff); }, Fault::Archive,
         "Archive::open: the central directory (offset " + std::to_string(o.central1) +
             ", 2147483647 bytes) runs past its end record at offset " + std::to_string(o.end)},
        {"more entries than the directory holds",
         [&](std::string& zip) {
             // Both entry counts are set alike, so the refusal comes from the directory's size
             // being too small for 9 headers, not from the counts disagreeing.
             put16(zip, o.end + e::kEntries, 9);
             put16(zip, o.end + e::kEntriesOnDisk, 9);
         },
         Fault::Archive,
         "Archive::open: the central directory (" + std::to_string(centralSize) + " bytes) cannot hold its 9 entries"},
        {"zip64 central directory offset", [&](std::string& zip) { put32(zip, o.end + e::kCentralOffset, 0xffffffff); },
         Fault::Archive, "Archive::open: zip64 archives are not read"},
        {"second disk", [&](std::string& zip) { put16(zip, o.end + e::kDisk, 1); }, Fault::Archive,
         "Archive::open: archives on several disks are not read"},
        {"central header signature",
         [&](std::string& zip) { zip[o.central2 + 3] = 9; }, Fault::Archive,
         "Archive::nextEntry: central header 2: no central header signature at offset " + std::to_string(o.central2)},
        {"central name length past the directory", [&](std::string& zip) { put16(zip, o.central2 + c::kNameLength, 200); },
         Fault::Archive, "Archive::nextEntry: central header 2: it runs past the central directory's end"},
        {"central header with zip64 sizes", [&](std::string& zip) { put32(zip, o.central1 + c::kSize32, 0xffffffff); },
         Fault::Entry, "Archive::nextEntry: stored.txt: zip64 entries are not read"},
        {"local header offset in the central directory",
         [&](std::string& zip) { put32(zip, o.central2 + c::kLocalOffset, static_cast<std::uint32_t>(o.central1)); },
         Fault::Entry,
         deflated + "its local header at offset " + std::to_string(o.central1) +
             " lies in or past the central directory at offset " + std::to_string(o.central1)},
        {"local header signature", [&](std::string& zip) { zip[o.local2 + 2] = 7; }, Fault::Entry,
         deflated + "no local header signature at offset " + std::to_string(o.local2)},
        {"local header name", [&](std::string& zip) { zip[o.local2 + l::kSize] = 'D'; }, Fault::Entry,
         deflated + "its local header describes another entry"},
        {"local header method", [&](std::string& zip) { put16(zip, o.local2 + l::kMethod, 0); }, Fault::Entry,
         deflated + "its local header describes another entry"},
        {"local CRC-32 unlike the central one", [&](std::string& zip) { put32(zip, o.local2 + l::kCrc, 1); },
         Fault::Entry, deflated + "its local header declares other sizes or another CRC-32 than its central header"},
        {"local name length past the archive's end",
         [&](std::string& zip) { put16(zip, o.local2 + l::kNameLength, 0xffff); }, Fault::Entry,
         deflated + "local header name: offset " + std::to_string(o.local2 + l::kSize) +
             " + 65535 lies past the archive's end (" + std::to_string(base.size()) + " bytes)"},
        {"compression method", both32(2, c::kMethod, l::kMethod, 12), Fault::Entry,
         deflated + "compression method 12 is not read"},
        {"encrypted", [&](std::string& zip) { put16(zip, o.central2 + c::kFlags, layout::flag::kEncrypted); },
         Fault::Entry, deflated + "encrypted entries are not read"},
        {"compressed size into the central directory",
         both32(2, c::kCompressedSize, l::kCompressedSize, compressed2 + 1), Fault::Entry,
         deflated + "its data (offset " + std::to_string(data2) + ", " + std::to_string(compressed2 + 1) +
             " bytes) runs into the central directory at offset " + std::to_string(o.central1)},
        {"stored size larger than its data", both32(1, c::kSize32, l::kSize32, 19), Fault::Size,
         stored + "its data ends after 18 of its declared 19 bytes"},
        {"stored size smaller than its data", both32(1, c::kSize32, l::kSize32, 17), Fault::Checksum,
         stored + "its bytes do not have their declared CRC-32"},
        {"stored data longer than its size, CRC-32 of the size's bytes",
         [&](std::string& zip) {
             // The size shrinks to 10 and the CRC matches those first 10 bytes. The checksum then
             // passes, and only the extra data is reported.
             both32(1, c::kSize32, l::kSize32, 10)(zip);
             both32(1, c::kCrc, l::kCrc, 0x5734adbc)(zip);  // of "stored ent"
         },
         Fault::Size, stored + "its data holds more than its declared 10 bytes"},
        {"deflated size larger than its data", both32(2, c::kSize32, l::kSize32, 13601), Fault::Size,
         deflated + "its data ends after 13600 of its declared 13601 bytes"},
        {"deflated size smaller than its data", both32(2, c::kSize32, l::kSize32, 13599), Fault::Checksum,
         deflated + "its bytes do not have their declared CRC-32"},
        {"CRC-32", both32(2, c::kCrc, l::kCrc, 0x12345678), Fault::Checksum,
         deflated + "its bytes do not have their declared CRC-32"},
        {"deflated data cut short", both32(2, c::kCompressedSize, l::kCompressedSize, 2), Fault::Size,
         deflated + "its data ends after 0 of its declared 13600 bytes"},
        {"deflated data damaged", [&](std::string& zip) { zip[data2] = static_cast<char>(0xff); }, Fault::Read,
         deflated + "its deflated data cannot be inflated after 0 bytes (invalid block type)"},
        {"deflate stream shorter than its compressed size",
         [&](std::string& zip) {
             // Raising the compressed size by one would make the data run into the directory, so
             // one byte of slack is inserted to make room for it.
             both32(2, c::kCompressedSize, l::kCompressedSize, compressed2 + 1)(zip);
             // One byte of slack after the deflated data: the central
             // directory and the end record move one byte on.
             zip.insert(data2 + compressed2, 1, '\0');
             // The end record has moved one byte on as well, hence o.end + 1, and its directory
             // offset now points at the shifted first central header.
             put32(zip, o.end + 1 + e::kCentralOffset, static_cast<std::uint32_t>(o.central1 + 1));
         },
         Fault::Size, deflated + "its deflate stream ends before its " + std::to_string(compressed2 + 1) +
                          " compressed bytes do"},
    };
    // Each case starts from an untouched copy of the base, so the changes never add up.
    for (const Damage& d : cases) {
        std::string zip = base;
        d.change(zip);
        // Every case writes the same file name, and temp.write returns its path.
        const auto read = readAll(temp.write("damaged.zip", zip));
        // An archive that reads whole ends the loop here, naming the case.
        ASSERT_TRUE(std::holds_alternative<Error>(read)) << d.what;
        EXPECT_EQ(std::get<Error>(read).text, d.text) << d.what;
        // The faults are cast to int so gtest can print both values on a mismatch.
        EXPECT_EQ(static_cast<int>(std::get<Error>(read).fault), static_cast<int>(d.fault)) << d.what;
    }
}

TEST(ZipArchive, AnEntryWithZip64SizesIsSkippedAndTheWalkGoesOn) {
    testsupport::TempFolder temp;
    std::string zip = samples::zipBytes({{"first.txt", "one", {}, true}, {"second.txt", "two", {}, false}});
    // Only the first central header's compressed size is set to 0xffffffff, marking that one entry
    // as zip64 while the archive still opens.
    put32(zip, offsetsOf(zip).central1 + layout::central::kCompressedSize, 0xffffffff);
    auto opened = Archive::open(temp.write("zip64.zip", zip));
    ASSERT_TRUE(std::holds_alternative<Archive>(opened));
    Archive& archive = std::get<Archive>(opened);
    auto first = archive.nextEntry();
    // The refusal covers this entry alone; the next call moves on to the next central header.
    ASSERT_TRUE(std::holds_alternative<Error>(first));
    EXPECT_EQ(std::get<Error>(first).text, "Archive::nextEntry: first.txt: zip64 entries are not read");
    auto second = archive.nextEntry();
    ASSERT_TRUE(std::holds_alternative<std::optional<Entry>>(second));
    EXPECT_EQ(std::get<std::optional<Entry>>(second)->name, "second.txt");
    auto end = archive.nextEntry();
    // After the last entry, nextEntry yields an empty optional rather than an error.
    EXPECT_FALSE(std::get<std::optional<Entry>>(end).has_value());
    // rewind goes back to the first central header, so the zip64 entry is refused again.
    archive.rewind();
    EXPECT_TRUE(std::holds_alternative<Error>(archive.nextEntry()));
}

}  // namespace
