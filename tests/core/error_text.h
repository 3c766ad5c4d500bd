#pragma once

#include <functional>
#include <string>

#include "core/exception.h"

namespace testcore {

// The message of the cException the body throws, or "(nothing thrown)".
inline std::string ErrorOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const quorbel::cException& e) {
        return e.GetMessage();
    }
    return "(nothing thrown)";
}

} // namespace testcore
