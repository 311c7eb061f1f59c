// The pieces of a message that differ from system to system; one file per
// system (message_outlets_posix.cpp, message_outlets_win32.cpp).
#pragma once

#include <string_view>

namespace accruon::outlets {

void beep();
// Writes the line and its line end (LF on every system) to standard error.
void writeErrorLine(std::string_view line);
// Whether a message box can reach a user here.
bool onDesktop();
// Shows the box and waits until it is closed; returns at once when no box
// can be shown.
void showMessageBox(std::string_view text);

}  // namespace accruon::outlets
