#include "platform/stop_signal.h"

#include <signal.h>

namespace platform {
namespace {

std::atomic<bool> stopAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void askToStop(int /*signal*/) { stopAsked.store(true); }

}  // namespace

const std::atomic<bool>& installStopSignals() {
    struct sigaction action {};
    action.sa_handler = askToStop;
    sigemptyset(&action.sa_mask);
    // The handler is used once: the next signal of the kind ends the program.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return stopAsked;
}

}  // namespace platform
