/*
 * Implements the same character lookup through Win32: open accepts only numbers that
 * IsValidCodePage knows, character converts with MultiByteToWideChar, and isLeadByte asks
 * IsDBCSLeadByteEx. The object holds only the page number, so it owns no resource to release.
 */
#include <windows.h>

#include <array>

#include "read/host_code_page.h"

namespace jet {

namespace {

class WindowsCodePage final : public HostCodePage {
public:
    explicit WindowsCodePage(UINT codePage) : codePage_(codePage) {}

    std::optional<char32_t> character(std::span<const uint8_t> bytes) override {
        std::array<wchar_t, 4> out{};
        // With MB_ERR_INVALID_CHARS an invalid sequence makes the call return 0 units, which
        // matches neither accepted case below.
        const int units =
            MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes.data()),
                                static_cast<int>(bytes.size()), out.data(), static_cast<int>(out.size()));
        // One UTF-16 unit that is not a lone surrogate is the code point itself.
        if (units == 1 && (out[0] < 0xD800 || out[0] > 0xDFFF)) return static_cast<char32_t>(out[0]);
        if (units == 2 && out[0] >= 0xD800 && out[0] <= 0xDBFF && out[1] >= 0xDC00 && out[1] <= 0xDFFF) {
            // A high and a low surrogate are joined into one code point. For example, D83D DE00
            // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            return 0x10000 + ((static_cast<char32_t>(out[0]) - 0xD800) << 10) + (static_cast<char32_t>(out[1]) - 0xDC00);
        }
        return std::nullopt;
    }

    bool isLeadByte(uint8_t byte) override { return IsDBCSLeadByteEx(codePage_, byte) != 0; }

private:
    UINT codePage_;
};

}  // namespace

std::unique_ptr<HostCodePage> HostCodePage::open(uint16_t codePage) {
    if (IsValidCodePage(codePage) == 0) return nullptr;
    return std::make_unique<WindowsCodePage>(codePage);
}

}  // namespace jet
