#include "accruon/message.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace accruon {

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The bell goes to the terminal itself, so that standard error keeps
// exactly the message line.
void ringBell() {
    const int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return;
    const char bell = '\a';
    [[maybe_unused]] const ssize_t written = ::write(tty, &bell, 1);
    ::close(tty);
}

// Starts a dialog program and waits for it; false when it cannot be started.
bool runDialog(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

void showMessageBox(const std::string& text) {
    const std::string title(kProgramName);
    if (isSet("DISPLAY") &&
        runDialog({"xmessage", "-title", title, "-center", "-buttons", "OK", "-default", "OK", text})) {
        return;
    }
    runDialog({"zenity", "--info", "--no-markup", "--title=" + title, "--text=" + text});
}

}  // namespace

std::string messageLine(std::string_view text) {
    std::string line(kProgramName);
    line += ": ";
    line += text;
    return line;
}

void showMessage(const Message& message) {
    if (message.beep) ringBell();
    const std::string line = messageLine(message.text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY")) showMessageBox(message.text);
}

}  // namespace accruon
