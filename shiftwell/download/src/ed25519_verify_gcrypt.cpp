/*
 * Checks an Ed25519 signature with libgcrypt: the key, the signature and the message are each
 * built as an S-expression and handed to gcry_pk_verify. libraryReady prepares the library on
 * first use, and build wraps gcry_sexp_build so that a failed build gives a null Expression.
 */
#include "shiftwell/download/ed25519_verify.h"

#include <gcrypt.h>

#include <climits>
#include <memory>

namespace shiftwell::download {
namespace {

struct ExpressionDeleter {
    void operator()(gcry_sexp_t expression) const { gcry_sexp_release(expression); }
};
using Expression = std::unique_ptr<gcry_sexp, ExpressionDeleter>;

// The library is made ready once, without secure memory (a check handles
// no secret).
bool libraryReady() {
    // A function-local static is initialised only once even with several threads, so this setup
    // runs once and its result is kept.
    static const bool ready = [] {
        // The library counts as not ready when gcry_check_version rejects the version the header
        // names.
        if (gcry_check_version(GCRYPT_VERSION) == nullptr) return false;
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    return ready;
}

Expression build(const char* format, auto... arguments) {
    gcry_sexp_t made = nullptr;
    // Arguments follow the format: each %b takes an int length and then a pointer.
    if (gcry_sexp_build(&made, nullptr, format, arguments...) != 0) return nullptr;
    return Expression(made);
}

}  // namespace

bool ed25519Verifies(const std::vector<std::uint8_t>& message, const std::vector<std::uint8_t>& signature,
                     const std::vector<std::uint8_t>& publicKey) {
    // The message length must fit the int that %b takes.
    if (signature.size() != 64 || publicKey.size() != 32 || message.size() > INT_MAX || !libraryReady()) {
        return false;
    }
    const Expression key =
        build("(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))", 32, publicKey.data());
    // The signature's first 32 bytes are r and its last 32 bytes are s.
    const Expression signed_ = build("(sig-val (eddsa (r %b) (s %b)))", 32, signature.data(), 32,
                                     signature.data() + 32);
    const Expression data = build("(data (flags eddsa) (hash-algo sha512) (value %b))",
                                  static_cast<int>(message.size()), message.data());
    // A null expression from any failed build gives false; gcry_pk_verify returns 0 only for a
    // valid signature.
    return key && signed_ && data && gcry_pk_verify(signed_.get(), data.get(), key.get()) == 0;
}

}  // namespace shiftwell::download
