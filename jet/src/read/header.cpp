/*
 * Reads the database header page. It checks the signature and format id, picks the Jet version
 * from the version byte, and unmasks a private copy of the masked region. It then refuses ACE,
 * encrypted and password-protected files, and otherwise returns the version, the code page and,
 * for Jet 4, the creation date. maskStream builds the key stream that applyHeaderMask XORs over
 * the masked region, and passwordSet reads the password field only after that unmasking. Refusals
 * are thrown as RefusedFormatError; a header too short for the masked region is thrown as
 * FormatError.
 */
#include "jet/header.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "read/byte_view.h"
#include "jet/error.h"

namespace jet {

namespace {

// The RC4 key stream of the header mask.
std::vector<uint8_t> maskStream(size_t length) {
    // Key scheduling: s starts as the identity permutation and is shuffled by the key, which
    // repeats cyclically over all 256 positions.
    std::array<uint8_t, 256> s{};
    for (size_t i = 0; i < 256; ++i) {
        s[i] = static_cast<uint8_t>(i);
    }
    uint8_t j = 0;
    for (size_t i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + s[i] + header::kMaskKey[i % header::kMaskKey.size()]);
        std::swap(s[i], s[j]);
    }
    // Each output byte advances a and b, swaps their entries, and takes s at the sum of the
    // swapped pair. uint8_t wrapping keeps every index within 0..255, and s is rebuilt on each
    // call, so equal lengths always give equal streams.
    std::vector<uint8_t> out(length);
    uint8_t a = 0;
    uint8_t b = 0;
    for (auto& byte : out) {
        a = static_cast<uint8_t>(a + 1);
        b = static_cast<uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        byte = s[static_cast<uint8_t>(s[a] + s[b])];
    }
    return out;
}

// Views the bytes as text without copying them, so the result is valid only while the bytes'
// storage lives.
std::string_view formatId(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A code that is neither Jet byte is refused: codes up to 0x06 get the ACE message and larger ones
// get "unknown". The code is printed in hex, for example 0x05 as "0x05".
JetVersion versionOf(uint8_t code) {
    if (code == header::kVersionJet3) {
        return JetVersion::Jet3;
    }
    if (code == header::kVersionJet4) {
        return JetVersion::Jet4;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", code);
    if (code <= 0x06) {
        throw RefusedFormatError(std::string("an ACE database (Access 2007 or later, version byte ") +
                          hex + "); only Jet 3 and Jet 4 files (.mdb) can be read");
    }
    throw RefusedFormatError(std::string("unknown Jet version byte ") + hex);
}

// In Jet 4, byte i of the password is XORed with byte i%4 of the floored creation date, lowest
// byte first. For example, a date of 36526.75 floors to 0x8EAE, giving the mask AE 8E 00 00
// repeated. A date that is not finite or lies outside int32 leaves the mask 0, as in Jet 3, where
// any nonzero byte counts as a password.
bool passwordSet(const ByteView& unmasked, const FormatLayout& layout) {
    uint32_t dayMask = 0;
    if (layout.version == JetVersion::Jet4) {
        double date = unmasked.f64(header::kCreationDateOffset);
        if (std::isfinite(date) && date > INT32_MIN && date < INT32_MAX) {
            dayMask = static_cast<uint32_t>(static_cast<int32_t>(std::floor(date)));
        }
    }
    for (uint32_t i = 0; i < layout.passwordLength; ++i) {
        uint8_t mask = static_cast<uint8_t>(dayMask >> (8 * (i % 4)));
        if ((unmasked.u8(header::kPasswordOffset + i) ^ mask) != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The same stream XORed twice restores the bytes, so one call masks and a second unmasks. The loop
// stops at the span's end, so a shorter page is only partly changed.
void applyHeaderMask(std::span<uint8_t> headerPage, JetVersion version) {
    const FormatLayout& layout = layoutFor(version);
    auto stream = maskStream(layout.headerMaskLength);
    for (size_t i = 0; i < stream.size() && header::kMaskedOffset + i < headerPage.size(); ++i) {
        headerPage[header::kMaskedOffset + i] ^= stream[i];
    }
}

DatabaseHeader parseDatabaseHeader(std::span<const uint8_t> firstBytes) {
    if (firstBytes.empty()) {
        throw RefusedFormatError("not a Jet database: the file is empty");
    }
    ByteView raw(firstBytes, "header page");
    // Uses Jet 4's mask length, the longer of the two, because the version is not known yet; one
    // size then covers both versions.
    size_t minimum = header::kMaskedOffset + layoutFor(JetVersion::Jet4).headerMaskLength;
    bool jetMagic = raw.size() >= header::kFormatIdOffset + header::kJetFormatId.size() &&
                    std::equal(header::kMagic.begin(), header::kMagic.end(), firstBytes.begin());
    if (jetMagic) {
        auto id = formatId(raw.bytes(header::kFormatIdOffset, header::kJetFormatId.size()));
        if (id == header::kAceFormatId) {
            throw RefusedFormatError(
                "an ACE database (Access 2007 or later, .accdb); only Jet 3 and Jet 4 files "
                "(.mdb) can be read");
        }
        jetMagic = id == header::kJetFormatId;
    }
    // The signature checks come before the size check, so a short non-Jet file is refused as "not
    // a Jet database" rather than reported as cut short.
    if (!jetMagic) {
        throw RefusedFormatError("not a Jet database (no \"Standard Jet DB\" signature)");
    }
    if (raw.size() < minimum) {
        throw FormatError("header page cut short: " + std::to_string(raw.size()) + " bytes");
    }
    DatabaseHeader result;
    result.version = versionOf(raw.u8(header::kVersionOffset));
    const FormatLayout& layout = layoutFor(result.version);

    // The caller's bytes stay masked; only this copy is unmasked and read.
    std::vector<uint8_t> copy(firstBytes.begin(), firstBytes.begin() + static_cast<long>(minimum));
    applyHeaderMask(copy, result.version);
    ByteView unmasked(copy, "header page");
    result.codePage = unmasked.u16(header::kCodePageOffset);
    if (unmasked.u32(header::kEncryptionKeyOffset) != 0) {
        throw RefusedFormatError("an encrypted database; encrypted files cannot be read");
    }
    if (passwordSet(unmasked, layout)) {
        throw RefusedFormatError(
            "protected by a database password; password-protected files cannot be read");
    }
    if (result.version == JetVersion::Jet4) {
        result.creationDate = unmasked.f64(header::kCreationDateOffset);
    }
    return result;
}

}  // namespace jet
