// What Accruon tells its user. Every message is one line on standard error,
// "Accruon: " and the text, and on a desktop it is also shown in a message
// box titled "Accruon" with an OK button; the program waits until it is
// closed. On Windows the box is the system's own (not in a window station
// without a desktop, such as a service's). Over Linux a desktop is DISPLAY
// or WAYLAND_DISPLAY set, and the box comes from a dialog program of the
// desktop (xmessage, else zenity); without one the line alone remains.
// With ACCRUON_NO_MESSAGE_BOX set (not empty) the line alone is shown on
// every system: for scheduled runs that no one watches, and for tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace accruon {

inline constexpr std::string_view kProgramName = "Accruon";
inline constexpr const char* kNoMessageBoxVariable = "ACCRUON_NO_MESSAGE_BOX";

struct Message {
    std::string text;
    bool beep = false;  // the system's beep (the terminal's bell over Linux) before the message
};

using MessageOutlet = std::function<void(const Message&)>;

// The outlet of the program: beep, standard error, message box.
void showMessage(const Message& message);

// The standard error line of a message, without its line end.
std::string messageLine(std::string_view text);

#ifdef _WIN32
// A message as the system's box shows it: UTF-8 text (paths from the
// command line) as UTF-16; a text that is no valid UTF-8 (bytes of a yield
// file) is read in the ANSI code page, as the file was written.
std::wstring messageBoxText(std::string_view text);
#endif

}  // namespace accruon
