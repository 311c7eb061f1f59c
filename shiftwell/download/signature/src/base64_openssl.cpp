/*
 * Base64 for keys and signatures through OpenSSL's block encoder and decoder, with base64Body
 * trimming blanks and line ends before decoding. Decoding refuses empty text, text not in whole
 * groups of four, and more than two '='.
 */
#include "shiftwell/download/base64.h"

#include <openssl/evp.h>

#include "base64_body.h"

namespace shiftwell::download {

std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
    // Four characters for each three bytes, rounded up: a 32-byte key gives 4 * (34 / 3) = 44.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                        bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    const std::string_view body = base64Body(text);
    if (body.empty() || body.size() % 4 != 0) {
        return std::nullopt;
    }
    // Room for every group in full: 44 characters give 33 bytes.
    std::vector<std::uint8_t> bytes(body.size() / 4 * 3);
    const int written = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(body.data()),
                                        static_cast<int>(body.size()));
    if (written < 0) {
        return std::nullopt;
    }
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t padding = 0;
    // For a 44-character key ending in one '=', padding is 1, and 33 - 1 leaves the 32 key bytes.
    for (std::size_t i = body.size(); i > 0 && body[i - 1] == '='; --i) {
        ++padding;
    }
    if (padding > 2) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(written) - padding);
    return bytes;
}

}  // namespace shiftwell::download
