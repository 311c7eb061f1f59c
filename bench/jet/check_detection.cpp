// How much damage jettool check finds: every byte of three areas of one
// table in a sample file is flipped (XOR 0xFF) in turn, and each damaged
// copy is checked. The areas: the table's first definition page (up to
// the end of its index names), its first data page (header, row slots and
// the rows), and the root page of its first index (header and entries),
// when it has one.
// A flip inside a stored value changes data, not structure, and only an
// index over that value can tell; the figures count every byte anyway.
// Usage: jet_bench_check_detection JETTOOL FILE TABLE [--missed]
// Prints "AREA: found F of N flipped bytes" per area (with --missed, the
// offsets in their page of the flips it did not find).
//
// The mutation campaign: single-field changes of the structural fields of
// each file given (structural_mutations.h), each checked in process as
// jettool check does (a finding or an error counts as named):
// Usage: jet_bench_check_detection --campaign PER_KIND FILE...
// Prints "KIND: named F of N" per kind, then the share over all files.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet/database_check.h"
#include "structural_mutations.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t u16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t u32(const Bytes& b, size_t at) { return u16(b, at) | (u16(b, at + 2) << 16); }

struct Area {
    const char* name;
    std::vector<size_t> offsets;  // file offsets
};

void addRange(Area& area, size_t from, size_t to) {
    for (size_t at = from; at < to; ++at) area.offsets.push_back(at);
}

size_t crashes = 0;  // checks that neither passed nor reported (a signal, another exit status)

// Runs the check on a copy with that byte flipped: true when it reports something.
bool found(const std::string& jettool, const Bytes& bytes, size_t at, const std::string& scratch) {
    Bytes damaged = bytes;
    damaged[at] ^= 0xFF;
    {
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    }
    const std::string command = "'" + jettool + "' check '" + scratch + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        ++crashes;
        std::printf("the check of the flip at %zu ended with status %d\n", at, status);
    }
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Whether jettool check names the damage: a finding, or an error.
bool named(const Bytes& bytes) {
    auto database = jet::Database::openMemory(bytes, "mutated.mdb");
    if (!database) return true;
    auto findings = jet::checkDatabase(**database);
    return !findings || !findings->empty();
}

int campaign(size_t perKind, const std::vector<std::string>& files) {
    std::map<std::string, std::pair<size_t, size_t>> byKind;  // named, made
    size_t total = 0;
    size_t hits = 0;
    for (const std::string& path : files) {
        std::ifstream in(path, std::ios::binary);
        const Bytes intact{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (named(intact)) {
            std::fprintf(stderr, "%s: not sound before any change; left out\n", path.c_str());
            continue;
        }
        for (const jet_bench::Mutation& m : jet_bench::structuralMutations(intact, perKind)) {
            Bytes changed = intact;
            std::copy(m.bytes.begin(), m.bytes.end(), changed.begin() + static_cast<std::ptrdiff_t>(m.offset));
            const bool found = named(changed);
            auto& [kindHits, kindTotal] = byKind[m.kind];
            kindHits += found ? 1 : 0;
            ++kindTotal;
            hits += found ? 1 : 0;
            ++total;
        }
    }
    for (const auto& [kind, counts] : byKind) {
        std::printf("%s: named %zu of %zu\n", kind.c_str(), counts.first, counts.second);
    }
    std::printf("check names %zu of %zu single-field changes of structural fields (%.1f%%) in %zu files\n", hits, total,
                total == 0 ? 0.0 : 100.0 * static_cast<double>(hits) / static_cast<double>(total), files.size());
    return total == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--campaign") {
        return campaign(std::stoul(argv[2]), std::vector<std::string>(argv + 3, argv + argc));
    }
    const bool listMissed = argc == 5 && std::string(argv[4]) == "--missed";
    if (argc != 4 && !listMissed) {
        std::fprintf(stderr, "usage: jet_bench_check_detection JETTOOL FILE TABLE [--missed]\n");
        return 2;
    }
    const std::string jettool = argv[1];
    std::ifstream in(argv[2], std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto database = jet::Database::openMemory(bytes, argv[2]);
    if (!database) {
        std::fprintf(stderr, "%s\n", database.error().message().c_str());
        return 1;
    }
    auto table = (*database)->tableDefinition(argv[3]);
    if (!table) {
        std::fprintf(stderr, "%s: no table %s\n", argv[2], argv[3]);
        return 1;
    }
    const jet::FormatLayout& layout = (*database)->layout();
    const size_t page = layout.pageSize;

    Area definition{"table definition", {}};
    const size_t tdef = size_t{table->firstPage} * page;
    addRange(definition, tdef, tdef + std::min<size_t>(table->longValueMapsOffset, page));

    Area data{"data page", {}};
    size_t dataPage = 0;  // the first data page of the table holding rows
    for (size_t p = 1; p * page < bytes.size() && dataPage == 0; ++p) {
        if (bytes[p * page] == 0x01 && u32(bytes, p * page + layout.dataOwnerOffset) == table->firstPage &&
            u16(bytes, p * page + layout.dataRowCountOffset) > 0) {
            dataPage = p * page;
        }
    }
    if (dataPage == 0) {
        std::fprintf(stderr, "%s: table %s has no rows\n", argv[2], argv[3]);
        return 1;
    }
    const uint32_t slots = u16(bytes, dataPage + layout.dataRowCountOffset);
    const size_t slotsEnd = layout.dataFirstSlotOffset + 2 * size_t{slots};
    size_t rowsStart = page;
    for (uint32_t s = 0; s < slots; ++s) {
        rowsStart = std::min<size_t>(rowsStart, u16(bytes, dataPage + layout.dataFirstSlotOffset + 2 * s) & 0x1FFF);
    }
    addRange(data, dataPage, dataPage + slotsEnd);
    addRange(data, dataPage + rowsStart, dataPage + page);

    Area index{"index page", {}};
    if (!table->realIndexes.empty()) {
        const size_t root = size_t{table->realIndexes[0].firstPage} * page;
        const size_t used = page - u16(bytes, root + layout.dataFreeSpaceOffset);
        addRange(index, root, root + std::max<size_t>(used, layout.indexFirstEntryOffset));
    }

    const std::string scratch =
        (std::filesystem::temp_directory_path() / ("check-detection-" + std::to_string(::getpid()) + ".mdb")).string();
    for (const Area* area : {&definition, &data, &index}) {
        size_t hits = 0;
        std::string missed;
        for (size_t at : area->offsets) {
            if (found(jettool, bytes, at, scratch)) {
                ++hits;
            } else if (listMissed) {
                missed += " " + std::to_string(at % page);
            }
        }
        if (listMissed) std::printf("%s: missed at%s\n", area->name, missed.c_str());
        std::printf("%s: found %zu of %zu flipped bytes\n", area->name, hits, area->offsets.size());
    }
    std::filesystem::remove(scratch);
    return crashes == 0 ? 0 : 1;
}
