/*
 * Turns the bytes of one character in a numbered code page into a single Unicode code point
 * through iconv. HostCodePage::open asks iconv for a converter from "CP" plus the number to
 * UTF-32LE. Each IconvCodePage owns that converter and closes it when destroyed. Both character
 * and isLeadByte reset the converter's shift state first, so no call depends on the bytes given to
 * an earlier one.
 */
#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <string>

#include "read/host_code_page.h"

namespace jet {

namespace {

class IconvCodePage final : public HostCodePage {
public:
    explicit IconvCodePage(iconv_t converter) : converter_(converter) {}
    ~IconvCodePage() override { iconv_close(converter_); }
    // Copies are deleted so that only one object owns the handle and the destructor closes it
    // once.
    IconvCodePage(const IconvCodePage&) = delete;
    IconvCodePage& operator=(const IconvCodePage&) = delete;

    std::optional<char32_t> character(std::span<const uint8_t> bytes) override {
        // All-null arguments reset the converter to its initial shift state before this
        // conversion.
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);
        // The bytes are copied into a mutable buffer because iconv advances a non-const char
        // pointer.
        std::array<char, 8> in{};
        std::copy(bytes.begin(), bytes.end(), in.begin());
        std::array<char32_t, 4> out{};
        char* inAt = in.data();
        size_t inLeft = bytes.size();
        char* outAt = reinterpret_cast<char*>(out.data());
        // Room for four UTF-32 units (16 bytes), so a sequence giving more than one character
        // still fits and is then refused below.
        size_t outLeft = sizeof out;
        if (iconv(converter_, &inAt, &inLeft, &outAt, &outLeft) == static_cast<size_t>(-1)) {
            return std::nullopt;
        }
        // Code pages with combining marks (1255, 1258) may hold a character back.
        if (iconv(converter_, nullptr, nullptr, &outAt, &outLeft) == static_cast<size_t>(-1)) {
            return std::nullopt;
        }
        // The bytes count only when all of them were consumed and exactly one 4-byte unit came
        // out. For example, two bytes that give two characters write 8 bytes and yield nothing.
        if (inLeft != 0 || sizeof out - outLeft != sizeof(char32_t)) return std::nullopt;
        return out[0];
    }

    // Feeds the byte alone; EINVAL is iconv's report of an incomplete sequence at the end of the
    // input. An invalid byte (EILSEQ) or a byte that is a whole character gives false.
    bool isLeadByte(uint8_t byte) override {
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(byte);
        char* inAt = &in;
        size_t inLeft = 1;
        std::array<char32_t, 4> out{};
        char* outAt = reinterpret_cast<char*>(out.data());
        size_t outLeft = sizeof out;
        // An incomplete sequence: the byte waits for its second.
        return iconv(converter_, &inAt, &inLeft, &outAt, &outLeft) == static_cast<size_t>(-1) &&
               errno == EINVAL;
    }

private:
    iconv_t converter_;
};

}  // namespace

std::unique_ptr<HostCodePage> HostCodePage::open(uint16_t codePage) {
    // For example, code page 1252 gives the name "CP1252".
    const std::string name = "CP" + std::to_string(codePage);
    // iconv_open takes the target encoding first and the source second.
    iconv_t converter = iconv_open("UTF-32LE", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return nullptr;  // iconv_open's failure
    return std::make_unique<IconvCodePage>(converter);
}

}  // namespace jet
