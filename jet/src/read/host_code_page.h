// The system's conversion of Windows code pages: the only place where jet
// asks the system about a code page. One implementation per system, chosen
// at build time (host_code_page_iconv.cpp: glibc's iconv;
// host_code_page_win32.cpp: MultiByteToWideChar). CodePage asks it once per
// byte and byte pair and keeps the answers, so both systems give the same
// texts wherever they map a character alike.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace jet {

class HostCodePage {
public:
    virtual ~HostCodePage() = default;

    // The system's converter of that code page; null when it has none.
    static std::unique_ptr<HostCodePage> open(uint16_t codePage);

    // The one character that bytes (one or two) make; nothing when they
    // make none, or more than one, or are the start of a longer sequence.
    virtual std::optional<char32_t> character(std::span<const uint8_t> bytes) = 0;
    // Whether the byte starts a two-byte character.
    virtual bool isLeadByte(uint8_t byte) = 0;
};

}  // namespace jet
