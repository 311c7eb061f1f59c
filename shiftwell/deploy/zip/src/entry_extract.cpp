// An entry's bytes: its local header checked against its central one, then
// its data streamed (stored, or inflated from raw deflate), with its size
// and CRC-32 checked as it goes.
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "archive_file.h"
#include "shiftwell/zip/zip_archive.h"
#include "shiftwell/zip/zip_layout.h"

namespace shiftwell::zip {

namespace local = layout::local;

namespace {

// The size of every buffer here: bytes read from the archive per step, and bytes taken out of
// inflate per call.
constexpr std::size_t kPiece = 64 * 1024;

// Where an entry's data lies in the archive.
struct DataSpan {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// Thrown only inside this file. Archive::extract turns it into an Error and prefixes the routine
// and the entry name.
struct Refusal {
    Fault fault;
    std::string cause;
};

// The entry's data, after its local header has been checked against its
// central header and found to lie before the central directory.
DataSpan locateData(ArchiveFile& file, const Entry& entry, std::uint64_t centralOffset) {
    const std::string label = "local header";
    // localOffset comes from the central header, so a local header starting at or past the central
    // directory is refused before anything is read.
    if (entry.localOffset >= centralOffset) {
        throw Refusal{Fault::Entry, "its local header at offset " + std::to_string(entry.localOffset) +
                                        " lies in or past the central directory at offset " +
                                        std::to_string(centralOffset)};
    }
    // A read past the archive's end here raises ZipBytesFault, which extract turns into
    // Fault::Entry.
    const ZipBytes header = file.read(entry.localOffset, local::kSize, label);
    if (header.u32(0) != local::kSignature) {
        throw Refusal{Fault::Entry, "no local header signature at offset " + std::to_string(entry.localOffset)};
    }
    const std::size_t nameLength = header.u16(local::kNameLength);
    const ZipBytes name = file.read(entry.localOffset + local::kSize, nameLength, label + " name");
    // Name and method must match the central header, so a central header cannot point at another
    // entry's local data.
    if (name.text(0, nameLength) != entry.name || header.u16(local::kMethod) != entry.method) {
        throw Refusal{Fault::Entry, "its local header describes another entry"};
    }
    // With the data descriptor flag, the CRC and sizes follow the data instead, so the local
    // fields are compared only without it.
    if ((entry.flags & layout::flag::kDataDescriptor) == 0 &&
        (header.u32(local::kCrc) != entry.crc || header.u32(local::kCompressedSize) != entry.compressedSize ||
         header.u32(local::kSize32) != entry.size)) {
        throw Refusal{Fault::Entry, "its local header declares other sizes or another CRC-32 than its central header"};
    }
    // Data starts after the fixed header, the name and the local extra field, whose length may
    // differ from the central one: offset 0, name 8 and extra 4 give data at 42.
    const DataSpan data{entry.localOffset + local::kSize + nameLength + header.u16(local::kExtraLength),
                        entry.compressedSize};
    // The same overflow-free test as ArchiveFile::readInto: the data must end at or before the
    // central directory.
    if (data.offset > centralOffset || data.length > centralOffset - data.offset) {
        throw Refusal{Fault::Entry, "its data (offset " + std::to_string(data.offset) + ", " +
                                        std::to_string(data.length) + " bytes) runs into the central directory at offset " +
                                        std::to_string(centralOffset)};
    }
    return data;
}

// Runs before any byte is read, so a refused entry never touches the file.
void refuseUnreadFeatures(const Entry& entry) {
    const std::uint16_t encryption =
        layout::flag::kEncrypted | layout::flag::kStrongEncryption | layout::flag::kMaskedHeaders;
    if ((entry.flags & encryption) != 0) throw Refusal{Fault::Entry, "encrypted entries are not read"};
    if (entry.method != layout::method::kStored && entry.method != layout::method::kDeflated) {
        throw Refusal{Fault::Entry, "compression method " + std::to_string(entry.method) + " is not read"};
    }
}

// Counts, checks and hands on the bytes that come out of the data: never
// more than the declared size; what comes beyond it is only noted.
class Delivery {
public:
    Delivery(const Entry& entry, const Archive::Sink& sink) : entry_(entry), sink_(sink) {}

    void take(const char* bytes, std::size_t count) {
        // room is what may still go out: with size 10, delivered 8 and count 5, room is 2 and
        // beyond_ is set, and the other 3 bytes are dropped.
        const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(count, entry_.size - delivered_));
        if (room < count) beyond_ = true;
        if (room == 0) return;
        // The CRC covers only the bytes handed to the sink, so finish checks exactly what the
        // caller received.
        crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(room));
        sink_(bytes, room);
        delivered_ += room;
    }
    bool beyond() const { return beyond_; }
    std::uint64_t delivered() const { return delivered_; }

    // The checks once the data has ended: the declared size, then the CRC-32
    // of the bytes delivered, then whatever came beyond them.
    void finish() const {
        if (delivered_ < entry_.size) {
            throw Refusal{Fault::Size, "its data ends after " + std::to_string(delivered_) + " of its declared " +
                                           std::to_string(entry_.size) + " bytes"};
        }
        // Checked after the size, so a short entry reports Fault::Size rather than a checksum
        // mismatch.
        if (crc_ != entry_.crc) throw Refusal{Fault::Checksum, "its bytes do not have their declared CRC-32"};
        if (beyond_) {
            throw Refusal{Fault::Size, "its data holds more than its declared " + std::to_string(entry_.size) + " bytes"};
        }
    }

private:
    // Only references are held: a Delivery must not outlive the entry and sink given to extract.
    const Entry& entry_;
    const Archive::Sink& sink_;
    std::uint64_t delivered_ = 0;
    // crc32 with a null buffer gives zlib's starting value.
    uLong crc_ = crc32(0L, Z_NULL, 0);
    bool beyond_ = false;
};

// A read failing inside the data becomes Fault::Read, where one in locateData is Fault::Entry.
void readData(ArchiveFile& file, std::uint64_t offset, char* into, std::size_t length) {
    try {
        file.readInto(offset, into, length, "data");
    } catch (const ZipBytesFault& fault) {
        throw Refusal{Fault::Read, fault.what()};
    }
}

void streamStored(ArchiveFile& file, DataSpan data, Delivery& delivery) {
    std::vector<char> piece(kPiece);
    // Stops once beyond() is set, since extra stored bytes already settle that the size is wrong;
    // finish then throws Fault::Size.
    for (std::uint64_t done = 0; done < data.length && !delivery.beyond();) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, data.length - done));
        readData(file, data.offset + done, piece.data(), count);
        delivery.take(piece.data(), count);
        done += count;
    }
    delivery.finish();
}

class Inflater {
public:
    Inflater() {
        if (inflateInit2(&stream_, layout::kRawDeflateWindowBits) != Z_OK) {
            throw Refusal{Fault::Read, "zlib's inflate cannot be set up"};
        }
    }
    // inflateEnd runs on every way out of streamDeflated, thrown Refusals included.
    ~Inflater() { inflateEnd(&stream_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
};

void streamDeflated(ArchiveFile& file, DataSpan data, Delivery& delivery) {
    std::vector<char> in(kPiece), out(kPiece);
    Inflater inflater;
    z_stream& z = inflater.stream();
    std::uint64_t consumed = 0;  // bytes of the data read into `in`
    bool ended = false;
    while (!ended && !delivery.beyond()) {
        // New input is read only when inflate has used all of the last piece. consumed counts
        // compressed bytes read, so no more than data.length bytes are ever read.
        if (z.avail_in == 0 && consumed < data.length) {
            const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, data.length - consumed));
            readData(file, data.offset + consumed, in.data(), count);
            consumed += count;
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = static_cast<uInt>(count);
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        const int result = inflate(&z, Z_NO_FLUSH);
        // Output is handed on before the result is checked, so the piece produced with
        // Z_STREAM_END is delivered too.
        delivery.take(out.data(), out.size() - z.avail_out);
        if (result == Z_STREAM_END) {
            ended = true;
        } else if (result == Z_BUF_ERROR) {
            break;  // no input left: the data ends inside its stream
        } else if (result != Z_OK) {
            // zlib's own message is used when it sets one, otherwise the numeric result.
            throw Refusal{Fault::Read, "its deflated data cannot be inflated after " +
                                           std::to_string(delivery.delivered()) + " bytes (" +
                                           (z.msg != nullptr ? z.msg : "zlib error " + std::to_string(result)) + ")"};
        }
    }
    // finish runs first, so a short size, a wrong CRC or extra output is reported ahead of the
    // stream checks below.
    delivery.finish();
    // Reached only when finish passed, so this refuses data that ran out before its deflate stream
    // ended.
    if (!delivery.beyond() && !ended) {
        throw Refusal{Fault::Size, "its deflated data ends inside its stream"};
    }
    // A stream that ends with compressed bytes left over, in `in` or still in the archive, is
    // refused: for example, 100 declared compressed bytes whose stream ends after 90.
    if (ended && (z.avail_in != 0 || consumed < data.length)) {
        throw Refusal{Fault::Size, "its deflate stream ends before its " + std::to_string(data.length) +
                                       " compressed bytes do"};
    }
}

}  // namespace

std::optional<Error> Archive::extract(const Entry& entry, const Sink& sink) {
    // Every Error text starts with this, as in "Archive::extract: a.txt: ".
    const std::string routine = "Archive::extract: " + entry.name + ": ";
    try {
        refuseUnreadFeatures(entry);
        DataSpan data;
        // Faults while reading the local header belong to the entry (Fault::Entry). Faults while
        // reading the data come from readData as Fault::Read.
        try {
            data = locateData(*file_, entry, centralOffset_);
        } catch (const ZipBytesFault& fault) {
            throw Refusal{Fault::Entry, fault.what()};
        }
        Delivery delivery(entry, sink);
        // refuseUnreadFeatures has left only stored and deflated, so the else branch is always
        // deflated.
        if (entry.method == layout::method::kStored) {
            streamStored(*file_, data, delivery);
        } else {
            streamDeflated(*file_, data, delivery);
        }
        // Reached only after finish and, for deflated entries, the stream-end checks have all
        // passed.
        return std::nullopt;
    } catch (const Refusal& refusal) {
        return Error{refusal.fault, routine + refusal.cause};
    }
}

}  // namespace shiftwell::zip
