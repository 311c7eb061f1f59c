// libFuzzer entry point: any bytes, opened as a zip archive, every entry
// walked and extracted (entries that declare more than 16 MiB are only
// listed, so that a run stays quick).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "shiftwell/zip/zip_archive.h"

namespace {

constexpr std::uint64_t kLargestExtracted = 16u << 20;

const std::filesystem::path& inputFile() {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qv-zip-fuzz-" + std::to_string(::getpid()) + ".zip");
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(inputFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto opened = shiftwell::zip::Archive::open(inputFile());
    auto* archive = std::get_if<shiftwell::zip::Archive>(&opened);
    if (archive == nullptr) return 0;
    for (;;) {
        auto next = archive->nextEntry();
        if (std::holds_alternative<shiftwell::zip::Error>(next)) {
            if (std::get<shiftwell::zip::Error>(next).fault == shiftwell::zip::Fault::Archive) break;
            continue;
        }
        const auto& entry = std::get<std::optional<shiftwell::zip::Entry>>(next);
        if (!entry) break;
        if (entry->size > kLargestExtracted) continue;
        std::uint64_t total = 0;
        (void)archive->extract(*entry, [&](const char*, std::size_t count) {
            total += count;
            if (total > entry->size) __builtin_trap();  // never more than declared
        });
    }
    return 0;
}
