#pragma once

#include "core/types.h"

namespace quorbel::video {

// Counts the visible pixels of what is drawn between Begin and End.
class IOcclusionQuery
{
public:
    virtual ~IOcclusionQuery() = default;
    virtual void Release() = 0;
    virtual u32 GetResult() = 0;
    virtual u32 GetLastResult() = 0;
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual bool IsAvailable() = 0;
};

} // namespace quorbel::video
