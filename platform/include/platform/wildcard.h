// Windows wildcard matching of file names.
#pragma once

#include <string_view>

namespace platform {

// Matches `name` against `pattern` as the Windows directory search does:
// '*' any run of characters, '?' one character, letter case ignored;
// "*.*" matches every name, with or without a dot, and a trailing ".*"
// also matches the name without any extension; a trailing "." asks for
// names without an extension.
bool wildcardMatch(std::string_view pattern, std::string_view name);

bool hasWildcards(std::string_view text);

}  // namespace platform
