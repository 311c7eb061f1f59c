#include "platform/win_path.h"

#include <algorithm>
#include <cstring>

#include "case_fold.h"

namespace platform {

namespace detail {

char32_t simpleCaseFold(char32_t c) {
    const CaseFold* end = kCaseFolds + kCaseFoldCount;
    const CaseFold* hit =
        std::lower_bound(kCaseFolds, end, c, [](const CaseFold& f, char32_t value) { return f.from < value; });
    return hit != end && hit->from == c ? hit->to : c;
}

}  // namespace detail

std::string WinPath::text() const {
    std::string out;
    out += drive;
    out += ":\\";
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i) out += '\\';
        out += components[i];
    }
    return out;
}

WinPath WinPath::parent() const {
    WinPath p = *this;
    if (!p.components.empty()) p.components.pop_back();
    return p;
}

WinPath WinPath::child(std::string name) const {
    WinPath p = *this;
    p.components.push_back(std::move(name));
    return p;
}

const std::string& WinPath::leaf() const { return components.back(); }

bool hasInvalidNameChars(std::string_view component, bool allowWildcards) {
    for (unsigned char c : component) {
        if (c < 32) return true;
        switch (c) {
            case '<': case '>': case '"': case '|': case ':':
                return true;
            case '?': case '*':
                if (!allowWildcards) return true;
                break;
            default:
                break;
        }
    }
    return false;
}

namespace {

char upperDrive(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
bool isDriveLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Applies the components of `rest` to `base`: "." stays, ".." climbs (never
// above the root), trailing blanks and dots of a name are dropped as Windows
// drops them. Returns false for a name Windows refuses.
bool applyComponents(WinPath& base, std::string_view rest) {
    std::size_t i = 0;
    while (i <= rest.size()) {
        std::size_t j = i;
        while (j < rest.size() && !isSeparator(rest[j])) ++j;
        std::string_view comp = rest.substr(i, j - i);
        i = j + 1;
        if (comp.empty() || comp == ".") continue;
        if (comp == "..") {
            if (!base.components.empty()) base.components.pop_back();
            continue;
        }
        // Windows ignores trailing blanks and dots in a name (a pattern keeps
        // its dot: "*." asks for names without an extension).
        const bool pattern = comp.find_first_of("*?") != std::string_view::npos;
        while (!comp.empty() && (comp.back() == ' ' || (!pattern && comp.back() == '.'))) {
            comp.remove_suffix(1);
        }
        if (comp.empty()) continue;
        if (hasInvalidNameChars(comp, /*allowWildcards=*/true)) return false;
        base.components.emplace_back(comp);
    }
    return true;
}

}  // namespace

std::optional<WinPath> parseWinPath(std::string_view path, char currentDrive,
                                    const std::function<WinPath(char)>& currentDirOf) {
    if (path.empty()) return std::nullopt;
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) return std::nullopt;  // UNC
    WinPath base;
    std::string_view rest = path;
    if (path.size() >= 2 && path[1] == ':') {
        if (!isDriveLetter(path[0])) return std::nullopt;
        char drive = upperDrive(path[0]);
        rest = path.substr(2);
        if (!rest.empty() && isSeparator(rest[0])) {
            base.drive = drive;
        } else {
            base = currentDirOf(drive);  // "C:x" is relative to C:'s current folder
            base.drive = drive;
        }
    } else if (isSeparator(path[0])) {
        base.drive = currentDrive;
    } else {
        base = currentDirOf(currentDrive);
        base.drive = currentDrive;
    }
    if (!applyComponents(base, rest)) return std::nullopt;
    return base;
}

std::optional<WinPath> parseAbsoluteWinPath(std::string_view path) {
    if (path.size() < 3 || path[1] != ':' || !isSeparator(path[2])) return std::nullopt;
    return parseWinPath(path, 'C', [](char d) { return WinPath{d, {}}; });
}

namespace {

// The code point of a strict UTF-8 sequence at `s[i]` and its length; 0 for
// a byte that begins none (a stray continuation byte, an overlong form, a
// surrogate, a value beyond U+10FFFF, a sequence cut short).
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& out) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const auto continuation = [&](std::size_t k) { return i + k < s.size() && (byte(k) & 0xC0) == 0x80; };
    const unsigned char lead = byte(0);
    if (lead < 0xC2 || lead > 0xF4) return 0;
    if (lead < 0xE0) {
        if (!continuation(1)) return 0;
        out = char32_t(lead & 0x1F) << 6 | char32_t(byte(1) & 0x3F);
        return 2;
    }
    if (lead < 0xF0) {
        if (!continuation(1) || !continuation(2)) return 0;
        if (lead == 0xED && byte(1) > 0x9F) return 0;  // a surrogate
        out = char32_t(lead & 0x0F) << 12 | char32_t(byte(1) & 0x3F) << 6 | char32_t(byte(2) & 0x3F);
        return out < 0x800 ? 0 : 3;
    }
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F)) return 0;
    out = char32_t(lead & 0x07) << 18 | char32_t(byte(1) & 0x3F) << 12 | char32_t(byte(2) & 0x3F) << 6 |
          char32_t(byte(3) & 0x3F);
    return 4;
}

void encodeUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Folds the UTF-8 sequence starting at `s[i]`; a byte that begins no valid
// sequence is kept as it is.
void foldInto(std::string& out, std::string_view s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        out += (c >= 'A' && c <= 'Z') ? char(c + 32) : char(c);
        ++i;
        return;
    }
    char32_t codePoint = 0;
    const std::size_t length = decodeUtf8(s, i, codePoint);
    if (length == 0) {
        out += char(c);
        ++i;
        return;
    }
    encodeUtf8(out, detail::simpleCaseFold(codePoint));
    i += length;
}

}  // namespace

std::string foldCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) foldInto(out, text, i);
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // ASCII byte by byte; from the first other byte on, the folded texts
    // (a letter and its folding may differ in length: "K" Kelvin sign, "k").
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80 || y >= 0x80) return foldCase(a.substr(i)) == foldCase(b.substr(i));
        if (x == y) continue;
        if ((x | 0x20) != (y | 0x20) || !((x | 0x20) >= 'a' && (x | 0x20) <= 'z')) return false;
    }
    return a.size() == b.size();  // an ASCII rest never folds to nothing
}

bool containsNoCase(std::string_view haystack, std::string_view needle) {
    return foldCase(haystack).find(foldCase(needle)) != std::string::npos;
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return trimTrailingBlanks(text);
}

std::string_view trimTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace platform
