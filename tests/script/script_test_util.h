#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/exception.h"

// The message of the cException that call throws ("" when none is thrown).
inline std::string ThrownMessage(const std::function<void()>& call)
{
    try {
        call();
    } catch (const quorbel::cException& exception) {
        return exception.GetMessage();
    }
    return std::string();
}
