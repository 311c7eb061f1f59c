// Ed25519 (RFC 8032, section 5.1.7) on libgcrypt's curve arithmetic.
// libgcrypt's own gcry_pk_verify takes the message inside an S-expression,
// whose data lengths are 16 bits: a message of 64 KiB or more is cut short
// there. So the message is hashed here, in pieces of any length, and only
// the equation [S]B = R + [k]A is left to the curve.
#include "shiftwell/download/ed25519_verify.h"

#include "shiftwell/download/gcrypt_handles.h"

namespace shiftwell::download {
namespace {

using namespace gcrypt;

// A point in its 32-byte encoding, or nothing when it is none of the curve.
Point decoded(const std::uint8_t* encoding, gcry_ctx_t curve) {
    const Number value(gcry_mpi_set_opaque_copy(nullptr, encoding, 256));
    Point point(gcry_mpi_point_new(0));
    if (!value || !point || gcry_mpi_ec_decode_point(point.get(), value.get(), curve) != 0) return nullptr;
    return point;
}

// SHA-512 of R, A and the message, as an integer modulo the group order.
Number challenge(const std::uint8_t* r, const std::vector<std::uint8_t>& publicKey,
                 const std::vector<std::uint8_t>& message, gcry_mpi_t order) {
    gcry_md_hd_t opened = nullptr;
    if (gcry_md_open(&opened, GCRY_MD_SHA512, 0) != 0) return nullptr;
    const Hash hash(opened);
    gcry_md_write(hash.get(), r, 32);
    gcry_md_write(hash.get(), publicKey.data(), publicKey.size());
    gcry_md_write(hash.get(), message.data(), message.size());
    Number k = littleEndian(gcry_md_read(hash.get(), GCRY_MD_SHA512), 64);
    if (k) gcry_mpi_mod(k.get(), k.get(), order);
    return k;
}

bool samePoint(gcry_mpi_point_t a, gcry_mpi_point_t b, gcry_ctx_t curve) {
    const Number ax(gcry_mpi_new(0)), ay(gcry_mpi_new(0)), bx(gcry_mpi_new(0)), by(gcry_mpi_new(0));
    return gcry_mpi_ec_get_affine(ax.get(), ay.get(), a, curve) == 0 &&
           gcry_mpi_ec_get_affine(bx.get(), by.get(), b, curve) == 0 && gcry_mpi_cmp(ax.get(), bx.get()) == 0 &&
           gcry_mpi_cmp(ay.get(), by.get()) == 0;
}

}  // namespace

bool ed25519Verifies(const std::vector<std::uint8_t>& message, const std::vector<std::uint8_t>& signature,
                     const std::vector<std::uint8_t>& publicKey) {
    if (signature.size() != 64 || publicKey.size() != 32 || !libraryReady()) {
        return false;
    }
    gcry_ctx_t made = nullptr;
    if (gcry_mpi_ec_new(&made, nullptr, "Ed25519") != 0) return false;
    const Context curve(made);
    const Number order(gcry_mpi_ec_get_mpi("n", curve.get(), 1));
    const Point base(gcry_mpi_ec_get_point("g", curve.get(), 1));
    const Point a = decoded(publicKey.data(), curve.get());
    const Point r = decoded(signature.data(), curve.get());
    const Number s = littleEndian(signature.data() + 32, 32);
    if (!order || !base || !a || !r || !s || gcry_mpi_cmp(s.get(), order.get()) >= 0) {
        return false;  // S must be below the group order (no malleable signatures)
    }
    const Number k = challenge(signature.data(), publicKey, message, order.get());
    if (!k) return false;
    const Point left(gcry_mpi_point_new(0)), kA(gcry_mpi_point_new(0)), right(gcry_mpi_point_new(0));
    gcry_mpi_ec_mul(left.get(), s.get(), base.get(), curve.get());
    gcry_mpi_ec_mul(kA.get(), k.get(), a.get(), curve.get());
    gcry_mpi_ec_add(right.get(), r.get(), kA.get(), curve.get());
    return samePoint(left.get(), right.get(), curve.get());
}

}  // namespace shiftwell::download
