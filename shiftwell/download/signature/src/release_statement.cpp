/*
 * Defines the signed release statement: a heading line, then the lines file, version, edition and
 * bytes, followed in the signature file by a base64 signature line. The signed message is the
 * statement text followed by the program's bytes, so signedMessage must build exactly the text
 * that signatureFileText writes before its signature line. readReleaseSignature parses a signature
 * file back into a statement and a signature. statementProblem then holds the signed statement
 * against the downloaded file, including an edition marker that editionOf looks for in the file's
 * bytes.
 */
#include "shiftwell/download/release_statement.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>

#include "shiftwell/download/base64.h"
#include "shiftwell/download/signature_check.h"

namespace shiftwell::download {
namespace {

// The lines after the heading, in order; readReleaseSignature requires exactly this order, each
// line in the form "key: value".
constexpr std::array<const char*, 5> kKeys{"file", "version", "edition", "bytes", "signature"};
// The edition markers in code order, and the longest marker's length in bytes.
constexpr std::array<const char*, 3> kEditions{"Professional", "Standard", "Runtime"};
// For example, "Professional_Edition" has 20 characters, which markerPattern turns into 39 bytes.
// Each search window in editionOf starts this far before its chunk, so a marker lying across a
// chunk boundary is still found.
constexpr std::size_t kMarkerOverlap = 39;

// Lengths must be equal, and each pair of bytes is compared after tolower on its unsigned char
// value, so only letter case is ignored.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Splits on '\n' and drops one '\r' before it. A final line without a newline is kept only if it
// is not empty, so "a\nb" and "a\nb\n" both give two lines, while "a\n\n" gives "a" and an empty
// line.
std::vector<std::string> linesOf(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::uint8_t b : bytes) {
        if (b == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += static_cast<char>(b);
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::optional<std::uint64_t> wholeNumber(const std::string& text) {
    // At most 19 digits, so stoull cannot overflow: the largest such number, 9999999999999999999,
    // is below 2^64. Signs, spaces and an empty value are refused; leading zeros are accepted.
    if (text.empty() || text.size() > 19 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoull(text);
}

// UTF-16LE of the marker without its final zero byte.
std::string markerPattern(const std::string& marker) {
    std::string out;
    // For example, "Ab" becomes 'A', zero, 'b': every character is followed by a zero byte except
    // the last.
    for (std::size_t i = 0; i < marker.size(); ++i) {
        out += marker[i];
        if (i + 1 < marker.size()) out += '\0';
    }
    return out;
}

bool holds(const std::uint8_t* data, std::size_t size, const std::string& pattern) {
    const auto* end = data + size;
    // True when the pattern occurs anywhere in the size bytes starting at data, compared byte for
    // byte.
    return std::search(data, end, pattern.begin(), pattern.end(),
                       [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }) != end;
}

}  // namespace

std::string statementText(const ReleaseStatement& statement) {
    // This text, byte for byte, starts every signed message, so any change to it makes every
    // existing signature fail to match.
    return std::string(kSignatureHeading) + "\n" + "file: " + statement.fileName + "\n" +
           "version: " + statement.version + "\n" + "edition: " + statement.edition + "\n" +
           "bytes: " + std::to_string(statement.bytes) + "\n";
}

std::vector<std::uint8_t> signedMessage(const ReleaseStatement& statement,
                                        const std::vector<std::uint8_t>& file) {
    const std::string text = statementText(statement);
    std::vector<std::uint8_t> message(text.begin(), text.end());
    // Appending the whole file ties the signature to the file's content as well as to the
    // statement.
    message.insert(message.end(), file.begin(), file.end());
    return message;
}

std::string signatureFileText(const ReleaseSignature& release) {
    return statementText(release.statement) + "signature: " + base64Encode(release.signature) + "\n";
}

std::variant<ReleaseSignature, std::string> readReleaseSignature(const std::vector<std::uint8_t>& bytes) {
    const std::vector<std::string> lines = linesOf(bytes);
    // The heading must be the first line exactly, with letter case kept.
    if (lines.empty() || lines[0] != kSignatureHeading) {
        return std::string("the signature file does not begin with \"") + kSignatureHeading +
               "\" (it carries no release statement)";
    }
    std::array<std::string, kKeys.size()> values;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const std::string prefix = std::string(kKeys[i]) + ": ";
        if (i + 1 >= lines.size() || lines[i + 1].rfind(prefix, 0) != 0) {
            return "the signature file's line " + std::to_string(i + 2) + " is not \"" + prefix + "...\"";
        }
        // The value is everything after "key: ", including any spaces, and may be empty.
        values[i] = lines[i + 1].substr(prefix.size());
    }
    // A blank line after the signature line counts as an extra line and is refused; a single final
    // newline is not.
    if (lines.size() > kKeys.size() + 1) {
        return "the signature file has more than " + std::to_string(kKeys.size() + 1) + " lines";
    }
    ReleaseSignature release;
    release.statement.fileName = values[0];
    release.statement.version = values[1];
    release.statement.edition = values[2];
    const auto size = wholeNumber(values[3]);
    if (!size) {
        return "the signature file's byte count is not a whole number";
    }
    release.statement.bytes = *size;
    const auto signature = base64Decode(values[4]);
    // The decoded length must be kSignatureBytes, so verification is never given a signature of
    // any other length from here.
    if (!signature || signature->size() != kSignatureBytes) {
        return "the signature file's signature is not the base64 text of 64 bytes";
    }
    release.signature = *signature;
    return release;
}

std::string editionOf(const std::vector<std::uint8_t>& file) {
    const std::size_t total = file.size();
    // Scans in chunks of a tenth of the file; below ten bytes the whole file is one chunk. For
    // 1000 bytes the chunks start at 0, 100 and so on up to 900, and the window for start 200
    // covers bytes 161 to 299. An empty file makes no window and so has no edition.
    const std::size_t chunk = total / 10 == 0 ? total : total / 10;
    for (std::size_t start = 0; start < total; start += chunk) {
        const std::size_t from = start > kMarkerOverlap ? start - kMarkerOverlap : 0;
        const std::size_t end = std::min(total, start + chunk);
        // The first window that holds any marker decides; within a window, Professional is tried
        // before Standard and Runtime.
        for (const char* edition : kEditions) {
            if (holds(file.data() + from, end - from, markerPattern(std::string(edition) + "_Edition"))) {
                return edition;
            }
        }
    }
    return {};
}

std::optional<std::string> statementProblem(const ReleaseStatement& statement,
                                            const std::vector<std::uint8_t>& file) {
    // Only the file name ignores letter case; the version and edition must match exactly.
    if (!sameText(statement.fileName, kProgramFile)) {
        return "the signature is for the file " + statement.fileName + ", not for " + kProgramFile;
    }
    if (statement.version != kRequestedVersion) {
        return "the signature is for version " + statement.version + ", not for version " +
               kRequestedVersion;
    }
    if (statement.bytes != file.size()) {
        return "the signature is for a file of " + std::to_string(statement.bytes) + " bytes, not of " +
               std::to_string(file.size());
    }
    // The size is checked first, so a file of the wrong length is reported by its size rather than
    // by a missing marker.
    const std::string edition = editionOf(file);
    if (edition.empty()) {
        return "the signature is for the " + statement.edition +
               " edition, but the file carries no edition marker";
    }
    if (statement.edition != edition) {
        return "the signature is for the " + statement.edition + " edition, but the file is of the " +
               edition + " edition";
    }
    return std::nullopt;
}

}  // namespace shiftwell::download
