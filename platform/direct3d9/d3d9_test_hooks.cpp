#include "d3d9_test_hooks.h"

namespace quorbel::d3d {

namespace {

sTestHooks& MutableHooks()
{
    static sTestHooks hooks;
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
    quorbel::d3d::MutableHooks() = quorbel::d3d::sTestHooks();
}
