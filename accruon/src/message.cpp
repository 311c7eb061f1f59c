#include "accruon/message.h"

#include <cstdlib>

#include "message_outlets.h"

namespace accruon {

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

std::string messageLine(std::string_view text) {
    std::string line(kProgramName);
    line += ": ";
    line += text;
    return line;
}

void showMessage(const Message& message) {
    if (message.beep) outlets::beep();
    outlets::writeErrorLine(messageLine(message.text));
    if (!isSet(kNoMessageBoxVariable) && outlets::onDesktop()) outlets::showMessageBox(message.text);
}

}  // namespace accruon
