// libgcrypt's handles owned the C++ way, the library made ready once, and
// Ed25519's little-endian integers: what the check of a signature (Windows
// build) and the test side's signing share. Only for code that links
// libgcrypt.
#pragma once

#include <gcrypt.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace shiftwell::download::gcrypt {

struct ContextDeleter {
    void operator()(gcry_ctx_t context) const { gcry_ctx_release(context); }
};
struct NumberDeleter {
    void operator()(gcry_mpi_t number) const { gcry_mpi_release(number); }
};
struct PointDeleter {
    void operator()(gcry_mpi_point_t point) const { gcry_mpi_point_release(point); }
};
struct HashDeleter {
    void operator()(gcry_md_hd_t hash) const { gcry_md_close(hash); }
};
using Context = std::unique_ptr<gcry_context, ContextDeleter>;
using Number = std::unique_ptr<gcry_mpi, NumberDeleter>;
using Point = std::unique_ptr<gcry_mpi_point, PointDeleter>;
using Hash = std::unique_ptr<gcry_md_handle, HashDeleter>;

// Made ready once, without secure memory; false when the library is older
// than the one built against.
inline bool libraryReady() {
    static const bool ready = [] {
        if (gcry_check_version(GCRYPT_VERSION) == nullptr) return false;
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    return ready;
}

// An integer written little-endian, as Ed25519 writes its scalars; nothing
// when the library cannot hold it.
inline Number littleEndian(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bigEndian(data, data + size);
    std::reverse(bigEndian.begin(), bigEndian.end());
    gcry_mpi_t number = nullptr;
    if (gcry_mpi_scan(&number, GCRYMPI_FMT_USG, bigEndian.data(), bigEndian.size(), nullptr) != 0) return nullptr;
    return Number(number);
}

}  // namespace shiftwell::download::gcrypt
