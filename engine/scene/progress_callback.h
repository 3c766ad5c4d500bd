#pragma once

#include "core/types.h"

namespace quorbel {

// Receives the progress of a scene load.
class IProgressCallback
{
public:
    virtual ~IProgressCallback() = default;

    // fraction from 0 to 1.
    virtual void OnProgress(f32 fraction, const char* message) = 0;
};

} // namespace quorbel
