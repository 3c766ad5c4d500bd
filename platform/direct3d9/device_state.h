#pragma once
// The state a device keeps as Direct3D 9 defines it (what the Get* calls return).

#include "d3d9.h"

#include <map>

namespace quorbel::d3d {

inline constexpr DWORD kTextureStages = 8;
inline constexpr DWORD kSamplers = 16;
inline constexpr DWORD kClipPlanes = 6;
inline constexpr DWORD kVertexConstants = 256;
inline constexpr DWORD kPixelConstants = 224;

struct sLightSlot
{
    D3DLIGHT9 light{};
    bool enabled = false;
};

struct sDeviceState
{
    DWORD renderStates[D3D_RENDERSTATE_COUNT];
    DWORD stageStates[kTextureStages][D3D_TEXTURESTAGESTATE_COUNT];
    DWORD samplerStates[kSamplers][D3D_SAMPLERSTATE_COUNT];
    D3DMATRIX world;
    D3DMATRIX view;
    D3DMATRIX projection;
    D3DMATRIX texture[kTextureStages];
    D3DVIEWPORT9 viewport;
    RECT scissor;
    float clipPlanes[kClipPlanes][4];
    D3DMATERIAL9 material;
    std::map<DWORD, sLightSlot> lights;

    // Direct3D's defaults; depthEnabled is ZENABLE (on with an automatic
    // depth-stencil surface); the viewport and scissor cover width x height.
    void SetDefaults(bool depthEnabled, DWORD width, DWORD height);
};

D3DMATRIX IdentityMatrix();
// a x b in Direct3D's row-vector convention.
D3DMATRIX MultiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b);

} // namespace quorbel::d3d
