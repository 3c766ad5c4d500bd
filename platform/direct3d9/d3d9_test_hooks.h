#pragma once
// Test hooks of the Direct3D 9 substitute (tests only).

// Lowers the capabilities that later GetDeviceCaps calls and devices report:
// no pixel shaders (the fixed-function pipeline is exercised), no occlusion
// queries (CreateQuery for them fails with D3DERR_NOTAVAILABLE).
void D3D9TestLimitCaps(bool pixelShaders, bool occlusionQueries);

// While set, Present draws nothing and returns D3DERR_DEVICELOST.
void D3D9TestSetDeviceLost(bool lost);

// Back to the defaults (full caps unless QUORBEL_NO_PIXEL_SHADERS is set,
// device not lost).
void D3D9TestResetHooks();

namespace quorbel::d3d {

struct sTestHooks
{
    bool pixelShaders = true;
    bool occlusionQueries = true;
    bool deviceLost = false;
};

const sTestHooks& TestHooks();

} // namespace quorbel::d3d
