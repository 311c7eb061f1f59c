// The fault hook of the host calls (host_calls.h), the same on every system.
#include <atomic>

#include "host_calls.h"

namespace platform::detail {

namespace {
std::atomic<HostFaultHook> faultHook{nullptr};
}  // namespace

void setHostFaultHook(HostFaultHook hook) { faultHook.store(hook); }

HostError hostFault(std::string_view call) {
    const HostFaultHook hook = faultHook.load(std::memory_order_relaxed);
    return hook != nullptr ? hook(call) : 0;
}

}  // namespace platform::detail
