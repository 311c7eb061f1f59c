// Windows path texts: parsing, normalising and joining, without touching disk.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An absolute Windows path split into its drive letter (upper case) and its
// folder components, with "." and ".." already applied.
struct WinPath {
    char drive = 0;
    std::vector<std::string> components;

    // "C:\" for a drive root, else "C:\A\B" (no trailing backslash).
    std::string text() const;
    bool isRoot() const { return components.empty(); }
    WinPath parent() const;
    WinPath child(std::string name) const;
    const std::string& leaf() const;  // last component; only when !isRoot()
};

// True for '\' and '/', which Windows both take as separators.
inline bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Resolves `path` (absolute "C:\x", drive-relative "C:x", rooted "\x" or
// relative "x\y") against the current directory of the drive it names.
// `currentDirOf(letter)` gives that drive's current directory. Returns
// nothing for an empty text, a UNC name or characters Windows refuses.
std::optional<WinPath> parseWinPath(std::string_view path, char currentDrive,
                                    const std::function<WinPath(char)>& currentDirOf);
// An absolute path only ("C:\..."); nothing for anything else.
std::optional<WinPath> parseAbsoluteWinPath(std::string_view path);

// Characters that no Windows file name may hold ('<', '>', '"', '|', '?', '*',
// control characters) - wildcards are checked separately.
bool hasInvalidNameChars(std::string_view component, bool allowWildcards);

// Folds the letters of a UTF-8 text by Unicode simple case folding (one
// letter for one letter), so that names compare without regard to case as
// on Windows. Bytes that are no valid UTF-8 stay as they are.
std::string foldCase(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);
// True when `needle` occurs in `haystack` without regard to letter case.
bool containsNoCase(std::string_view haystack, std::string_view needle);

// Trims blanks (spaces only, as the run time's Trim does).
std::string_view trimBlanks(std::string_view text);
std::string_view trimTrailingBlanks(std::string_view text);

}  // namespace platform
