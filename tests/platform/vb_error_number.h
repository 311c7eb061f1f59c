// The run-time error number a call raises, 0 when it raises none; the
// error's text must never be empty.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/vb_error.h"

inline int vbErrorNumberOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const platform::VbError& e) {
        EXPECT_FALSE(e.detail().empty());
        return e.number();
    }
    return 0;
}
