// What Accruon tells its user. Every message is one line on standard error,
// "Accruon: " and the text; on a graphical desktop (DISPLAY or
// WAYLAND_DISPLAY set) it is also shown in a message box titled "Accruon"
// by a dialog program of the desktop (xmessage, else zenity), and the
// program waits until it is closed. Without such a program the line alone
// remains.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace accruon {

inline constexpr std::string_view kProgramName = "Accruon";

struct Message {
    std::string text;
    bool beep = false;  // rings the terminal's bell before the message
};

using MessageOutlet = std::function<void(const Message&)>;

// The outlet of the program: bell, standard error, message box.
void showMessage(const Message& message);

// The standard error line of a message, without its line end.
std::string messageLine(std::string_view text);

}  // namespace accruon
