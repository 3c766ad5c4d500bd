#pragma once

namespace quorbel::video {

// An extra swap chain that presents into another window.
class IViewport
{
public:
    virtual ~IViewport() = default;
    virtual void Release() = 0;
};

} // namespace quorbel::video
