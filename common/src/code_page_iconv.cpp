#include "common/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace common {
namespace {

std::optional<std::string> convert(const char* to, const char* from, std::string_view in) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    std::vector<char> out(in.size() * 4 + 4);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) {
        return std::nullopt;
    }
    return std::string(out.data(), out.size() - outLeft);
}

}  // namespace

std::optional<std::string> utf8FromWindows1252(std::string_view bytes) {
    return convert("UTF-8", "WINDOWS-1252", bytes);
}

std::optional<std::string> windows1252FromUtf8(std::string_view text) {
    return convert("WINDOWS-1252", "UTF-8", text);
}

}  // namespace common
