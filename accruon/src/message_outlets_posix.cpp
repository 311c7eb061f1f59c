// Messages over Linux: the bell on the terminal, a dialog program of the
// desktop for the box.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "accruon/message.h"
#include "message_outlets.h"

extern char** environ;

namespace accruon::outlets {

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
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

}  // namespace

// The bell goes to the terminal itself, so that standard error keeps
// exactly the message line.
void beep() {
    const int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return;
    const char bell = '\a';
    [[maybe_unused]] const ssize_t written = ::write(tty, &bell, 1);
    ::close(tty);
}

void writeErrorLine(std::string_view line) {
    std::string withEnd(line);
    withEnd += '\n';
    std::fwrite(withEnd.data(), 1, withEnd.size(), stderr);
    std::fflush(stderr);
}

bool onDesktop() { return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"); }

void showMessageBox(std::string_view text) {
    const std::string title(kProgramName);
    const std::string shown(text);
    if (isSet("DISPLAY") &&
        runDialog({"xmessage", "-title", title, "-center", "-buttons", "OK", "-default", "OK", shown})) {
        return;
    }
    runDialog({"zenity", "--info", "--no-markup", "--title=" + title, "--text=" + shown});
}

}  // namespace accruon::outlets
