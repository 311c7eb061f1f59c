// Text in a Windows code page, as Jet 3 files store it (every text in the
// code page the header names), to UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace jet {

class CodePage {
public:
    // The code page of that number: 1252 from the engine's own table (the
    // five bytes without a character become U+0081... as Windows maps
    // them), any other from the system's converter (host_code_page.h),
    // asked once per byte and byte pair here. Raises RefusedFormatError
    // naming the code page when the system has no converter for it.
    static std::unique_ptr<const CodePage> open(uint16_t number);
    static const CodePage& windows1252();

    uint16_t number() const { return number_; }

    // The text of bytes into out (replacing its content). A byte from 0x80
    // to 0x9F that the code page leaves empty becomes the control character
    // of that number, as Windows maps it; any other byte that makes no
    // character, and the first byte of a pair that makes none, become
    // U+FFFD (the pair's second byte is then read on its own).
    void toUtf8(std::span<const uint8_t> bytes, std::string& out) const;

private:
    explicit CodePage(uint16_t number) : number_(number) {}

    static constexpr char32_t kLeadByte = 0xFFFFFFFF;    // in singles_: the first of two bytes
    static constexpr char32_t kNoCharacter = 0xFFFFFFFE;  // in pairs_

    uint16_t number_;
    std::array<char32_t, 256> singles_{};  // a byte's character, or kLeadByte
    std::vector<char32_t> pairs_;          // lead * 256 + second; empty for one-byte code pages
};

}  // namespace jet
