// Base64 through the system's CryptoAPI (crypt32), as strict as the OpenSSL
// form on Linux: the alphabet of RFC 4648, whole groups of four, at most two
// '=' and only at the end.
#include <windows.h>
#include <wincrypt.h>

#include "base64_body.h"
#include "shiftwell/download/base64.h"

namespace shiftwell::download {
namespace {

bool inAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The same rules as the OpenSSL decoder, plus a check that every character before the padding is
// in the alphabet.
bool wellFormed(std::string_view body) {
    if (body.empty() || body.size() % 4 != 0) {
        return false;
    }
    std::size_t padding = 0;
    while (padding < body.size() && body[body.size() - 1 - padding] == '=') {
        ++padding;
    }
    if (padding > 2) {
        return false;
    }
    // Any '=' before the final run, or a blank inside the text, fails here.
    for (std::size_t i = 0; i + padding < body.size(); ++i) {
        if (!inAlphabet(body[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
    // Empty input gives empty text without calling CryptoAPI.
    if (bytes.empty()) {
        return {};
    }
    // Without line breaks, so the text stays on one line as the OpenSSL form writes it.
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    DWORD length = 0;
    // The first call, without a buffer, asks only for the length the second call fills.
    if (!CryptBinaryToStringA(bytes.data(), static_cast<DWORD>(bytes.size()), flags, nullptr, &length)) {
        return {};
    }
    std::string text(length, '\0');
    if (!CryptBinaryToStringA(bytes.data(), static_cast<DWORD>(bytes.size()), flags, text.data(), &length)) {
        return {};
    }
    text.resize(length);  // without the terminating zero
    // Any zero still left at the end is dropped.
    while (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    const std::string_view body = base64Body(text);
    if (!wellFormed(body)) {
        return std::nullopt;
    }
    // Room for every group in full; the call below lowers length to the bytes actually written.
    std::vector<std::uint8_t> bytes(body.size() / 4 * 3);
    DWORD length = static_cast<DWORD>(bytes.size());
    if (!CryptStringToBinaryA(body.data(), static_cast<DWORD>(body.size()), CRYPT_STRING_BASE64, bytes.data(),
                              &length, nullptr, nullptr)) {
        return std::nullopt;
    }
    // Padding is not counted: 44 characters ending in one '=' leave 32 bytes.
    bytes.resize(length);
    return bytes;
}

}  // namespace shiftwell::download
