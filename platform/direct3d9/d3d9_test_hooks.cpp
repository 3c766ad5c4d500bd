#include "d3d9_test_hooks.h"

#include "platform/windows/win_environment.h"

namespace quorbel::d3d {

namespace {

// QUORBEL_NO_PIXEL_SHADERS=1 reports no pixel shader support, so a headless
// run can render the fixed-function pipeline.
sTestHooks DefaultHooks()
{
    sTestHooks hooks;
    if (winsub::EnvironmentNumber("QUORBEL_NO_PIXEL_SHADERS", 0.0) == 1.0)
        hooks.pixelShaders = false;
    return hooks;
}

sTestHooks& MutableHooks()
{
    static sTestHooks hooks = DefaultHooks();
    return hooks;
}

} // namespace

const sTestHooks& TestHooks()
{
    return MutableHooks();
}

} // namespace quorbel::d3d

void D3D9TestLimitCaps(bool pixelShaders, bool occlusionQueries)
{
    quorbel::d3d::MutableHooks().pixelShaders = pixelShaders;
    quorbel::d3d::MutableHooks().occlusionQueries = occlusionQueries;
}

void D3D9TestSetDeviceLost(bool lost)
{
    quorbel::d3d::MutableHooks().deviceLost = lost;
}

void D3D9TestResetHooks()
{
    quorbel::d3d::MutableHooks() = quorbel::d3d::DefaultHooks();
}
