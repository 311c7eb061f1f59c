// The DOS attribute bits kept beside a host file, the way Wine and Samba
// keep them: the extended attribute user.DOSATTRIB holding "0x<hex>".
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace platform::detail {

// The stored bits (hidden 2, system 4, archive 32...), 0 when none are stored.
int readDosBits(const char* hostPath);
// Stores the hidden, system and archive bits of `attributes`; removes the
// record when none is set. Returns 0 or an errno value.
int writeDosBits(const char* hostPath, int attributes);

// The Windows attributes of a host entry: folder from its type, read-only
// when the owner may not write, hidden for a name beginning with "." (Wine's
// rule) or a stored hidden bit, system and archive from the stored bits.
int attributesOf(const char* hostPath, std::string_view name, const struct stat& st);

}  // namespace platform::detail
