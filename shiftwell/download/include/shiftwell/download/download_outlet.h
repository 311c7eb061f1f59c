// What the download needs from the dialog that runs it: message boxes, and
// a say in whether the transfer goes on (the dialog repaints meanwhile and
// may be left).
#pragma once

#include <cstdint>
#include <string>

namespace shiftwell::download {

enum class BoxIcon { Information, Exclamation };

inline constexpr char kDownloadErrorTitle[] = "Download Error";

class DownloadOutlet {
public:
    virtual ~DownloadOutlet() = default;
    virtual void messageBox(const std::string& text, const std::string& title, BoxIcon icon) = 0;
    // Called many times a second while a transfer runs, with the bytes
    // received and expected (0 when unknown); false stops the transfer.
    virtual bool transferGoesOn(std::uint64_t /*received*/, std::uint64_t /*expected*/) { return true; }
};

}  // namespace shiftwell::download
