// `shiftwell --unattended` with a fault at one host call: the test build's
// switch for the fault-at-every-call test. Every call of the platform's
// host seam and every write, truncate and flush of the engine's file seam
// is counted; QV_FAIL_CALL=N fails the Nth with the host error QV_FAIL_ERROR
// (an errno value over Linux, a system error on Windows; the engine's
// calls fail as a failing disk does). With QV_COUNT_CALLS set, the count of
// calls made is printed last on standard error as "host calls: K".
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "file/system_file.h"
#include "host_calls.h"
#include "platform/environment.h"
#include "shiftwell/unattended/unattended_main.h"

namespace {

std::atomic<unsigned long> calls{0};
unsigned long failAt = 0;
platform::detail::HostError failWith = 0;

// Counts the call; true for the one that fails, which is named on
// standard error (the test shows it with a run that went wrong).
bool thisCallFails(std::string_view name) {
    if (++calls != failAt) return false;
    std::fprintf(stderr, "failing host call %lu: %.*s\n", failAt, static_cast<int>(name.size()), name.data());
    return true;
}

platform::detail::HostError hostCall(std::string_view name) { return thisCallFails(name) ? failWith : 0; }

const char* engineCallName(jet::SystemFile::Operation operation) {
    switch (operation) {
        case jet::SystemFile::Operation::Write: return "database write";
        case jet::SystemFile::Operation::Truncate: return "database truncate";
        case jet::SystemFile::Operation::Flush: return "database flush";
    }
    return "database call";
}

jet::SystemFile::Fault engineCall(jet::SystemFile::Operation operation) {
    return thisCallFails(engineCallName(operation)) ? jet::SystemFile::Fault::Fail : jet::SystemFile::Fault::None;
}

unsigned long number(const char* name) {
    const char* text = std::getenv(name);
    return text ? std::strtoul(text, nullptr, 10) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    failAt = number("QV_FAIL_CALL");
    failWith = number("QV_FAIL_ERROR");
    platform::detail::setHostFaultHook(hostCall);
    jet::SystemFile::setFaultHook(engineCall);
    const std::vector<std::string> args = platform::programArguments(argc, argv);
    platform::prepareStandardStreams();
    const int status = shiftwell::unattendedMain(args);
    if (std::getenv("QV_COUNT_CALLS")) std::fprintf(stderr, "host calls: %lu\n", calls.load());
    return status;
}
