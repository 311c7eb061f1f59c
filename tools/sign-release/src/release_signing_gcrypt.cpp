// Key pairs and signatures through libgcrypt, where OpenSSL is not at hand
// (the Windows build's tests). Ed25519 signing (RFC 8032, section 5.1.6) on
// libgcrypt's curve arithmetic: its own gcry_pk_sign takes the message in an
// S-expression, whose 16-bit data lengths cut a message of 64 KiB short.
#include <stdexcept>
#include <string>

#include "release_signing/release_signing.h"
#include "shiftwell/download/gcrypt_handles.h"

namespace releasesigning {
namespace {

using namespace shiftwell::download::gcrypt;

[[noreturn]] void fail(const std::string& call) {
    throw std::runtime_error("release signing: " + call + " failed");
}

void ready() {
    if (!libraryReady()) fail("gcry_check_version");
}

// Handles for the Ed25519 curve: the context for point arithmetic, the group order used to reduce
// scalars, and the base point that every multiple is taken of.
struct Curve {
    Context context;
    Number order;
    Point base;
};

Curve ed25519() {
    ready();
    gcry_ctx_t made = nullptr;
    // Every call builds a fresh curve context; the handles free it and the copied order and base
    // point when the Curve goes out of scope.
    if (gcry_mpi_ec_new(&made, nullptr, "Ed25519") != 0) fail("gcry_mpi_ec_new");
    Curve curve{Context(made), nullptr, nullptr};
    curve.order.reset(gcry_mpi_ec_get_mpi("n", made, 1));
    curve.base.reset(gcry_mpi_ec_get_point("g", made, 1));
    if (!curve.order || !curve.base) fail("gcry_mpi_ec_get_mpi");
    return curve;
}

Number littleEndianNumber(const std::uint8_t* data, std::size_t size) {
    Number number = littleEndian(data, size);
    if (!number) fail("gcry_mpi_scan");
    return number;
}

// libgcrypt prints unsigned numbers big-endian and only as long as needed, so the bytes written
// are reversed and then zero-padded at the top to 32; for example 0x0102 prints as {01, 02} with
// written 2, becomes {02, 01}, then 30 zero bytes follow.
Bytes littleEndianBytes(gcry_mpi_t number) {
    Bytes bigEndian(32);
    std::size_t written = 0;
    if (gcry_mpi_print(GCRYMPI_FMT_USG, bigEndian.data(), bigEndian.size(), &written, number) != 0) {
        fail("gcry_mpi_print");
    }
    bigEndian.resize(written);
    Bytes out(bigEndian.rbegin(), bigEndian.rend());
    out.resize(32, 0);
    return out;
}

// SHA-512 over the parts fed in order, so a list of parts hashes exactly like their concatenation;
// the digest is always 64 bytes.
Bytes sha512(std::initializer_list<std::pair<const std::uint8_t*, std::size_t>> parts) {
    gcry_md_hd_t opened = nullptr;
    if (gcry_md_open(&opened, GCRY_MD_SHA512, 0) != 0) fail("gcry_md_open");
    const Hash hash(opened);
    for (const auto& [data, size] : parts) gcry_md_write(hash.get(), data, size);
    const auto* digest = gcry_md_read(hash.get(), GCRY_MD_SHA512);
    return Bytes(digest, digest + 64);
}

// Reads the 64-byte digest as a little-endian number and reduces it modulo the group order, in
// place.
Number reduced(const Bytes& digest, gcry_mpi_t order) {
    Number n = littleEndianNumber(digest.data(), digest.size());
    gcry_mpi_mod(n.get(), n.get(), order);
    return n;
}

// [scalar]B in its 32-byte encoding: y, with the low bit of x on top.
Bytes encodedMultiple(gcry_mpi_t scalar, const Curve& curve) {
    const Point point(gcry_mpi_point_new(0));
    gcry_mpi_ec_mul(point.get(), scalar, curve.base.get(), curve.context.get());
    const Number x(gcry_mpi_new(0)), y(gcry_mpi_new(0));
    if (gcry_mpi_ec_get_affine(x.get(), y.get(), point.get(), curve.context.get()) != 0) fail("gcry_mpi_ec_get_affine");
    Bytes out = littleEndianBytes(y.get());
    // Only the sign of x is kept, as the low bit of x, in the top bit of the last byte; the value
    // of y stays below 2^255, so that bit is free.
    if (gcry_mpi_test_bit(x.get(), 0)) out[31] |= 0x80;
    return out;
}

// The secret scalar a (clamped) and the prefix of a 32-byte seed.
std::pair<Number, Bytes> expanded(const Bytes& seed) {
    // The thrown message reads "a private key of 32 bytes failed".
    if (seed.size() != 32) fail("a private key of 32 bytes");
    Bytes h = sha512({{seed.data(), seed.size()}});
    // Clamping as Ed25519 prescribes: the low three bits are cleared, the top bit of the 32nd byte
    // is cleared, and the bit below it is set.
    h[0] &= 248;
    h[31] &= 127;
    h[31] |= 64;
    // The first 32 hash bytes, read little-endian, give the secret scalar a; the last 32 are the
    // prefix that later makes the per-message nonce.
    return {littleEndianNumber(h.data(), 32), Bytes(h.begin() + 32, h.end())};
}

}  // namespace

KeyPair generateKeyPair() {
    ready();
    Bytes seed(32);
    // The private key is the random seed itself; the public key is derived from it the same way
    // publicKeyOf does later.
    gcry_randomize(seed.data(), seed.size(), GCRY_STRONG_RANDOM);
    return {seed, publicKeyOf(seed)};
}

Bytes publicKeyOf(const Bytes& privateKey) {
    const Curve curve = ed25519();
    return encodedMultiple(expanded(privateKey).first.get(), curve);
}

Bytes sign(const Bytes& privateKey, const Bytes& data) {
    const Curve curve = ed25519();
    const auto [a, prefix] = expanded(privateKey);
    const Bytes publicKey = encodedMultiple(a.get(), curve);
    // The nonce r comes from the prefix and the message, so signing the same data with the same
    // key always gives the same signature.
    const Number r = reduced(sha512({{prefix.data(), prefix.size()}, {data.data(), data.size()}}), curve.order.get());
    Bytes signature = encodedMultiple(r.get(), curve);
    // The challenge k hashes R, which is the first 32 bytes of signature so far, then the public
    // key A, then the message.
    const Number k = reduced(sha512({{signature.data(), 32}, {publicKey.data(), 32}, {data.data(), data.size()}}),
                             curve.order.get());
    const Number s(gcry_mpi_new(0));
    // S = (r + k·a) mod order, computed as k·a first and r added second, both modulo the order.
    gcry_mpi_mulm(s.get(), k.get(), a.get(), curve.order.get());
    gcry_mpi_addm(s.get(), s.get(), r.get(), curve.order.get());
    const Bytes sBytes = littleEndianBytes(s.get());
    // The signature is R followed by S, 32 bytes each, 64 in all.
    signature.insert(signature.end(), sBytes.begin(), sBytes.end());
    return signature;
}

}  // namespace releasesigning
