/*
 * Implements the Direct3D 9 adapter-query and device-creation entry points on top of SDL's video
 * subsystem, with a single adapter (display 0) and only the HAL device type. Mode queries read
 * SDL's display list again on each call. Format, multisample and depth checks look formats up with
 * FindFormat and SamplesFor, and the caps are fixed except for pixel-shader support, which the
 * test hooks switch on or off. The object shuts down the SDL video subsystem only if it started
 * it, and CreateDevice passes the checked presentation parameters to cDevice::Create.
 */
#include "direct3d9.h"

#include "d3d9_test_hooks.h"
#include "device.h"
#include "format_info.h"
#include "multisample.h"

#include <SDL.h>

#include <cstring>
#include <vector>

namespace quorbel::d3d {

namespace {

// Only the two 32-bit RGB formats are accepted as adapter or back-buffer formats; the mode and
// device-type queries reject every other format.
bool IsDisplayFormat(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8;
}

// The display modes of display 0. Some drivers (the offscreen one) list a
// mode of size 0; the current mode stands in when no usable one is listed.
std::vector<D3DDISPLAYMODE> AdapterModes()
{
    // Stays empty when SDL video is not initialised, so the mode count is 0 and every enumeration
    // fails.
    std::vector<D3DDISPLAYMODE> modes;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode{};
        // Modes that fail to load or have a zero dimension are skipped, and each kept mode is
        // tagged X8R8G8B8 whatever SDL reports.
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0)
            modes.push_back({static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                             static_cast<UINT>(mode.refresh_rate), D3DFMT_X8R8G8B8});
    }
    SDL_DisplayMode current{};
    // The current mode is used only when the loop kept nothing, so the list never mixes listed
    // modes with the current one.
    if (modes.empty() && SDL_GetCurrentDisplayMode(0, &current) == 0 && current.w > 0 && current.h > 0)
        modes.push_back({static_cast<UINT>(current.w), static_cast<UINT>(current.h),
                         static_cast<UINT>(current.refresh_rate), D3DFMT_X8R8G8B8});
    return modes;
}

} // namespace

cDirect3D9::cDirect3D9()
{
    // Video is started only if nobody else started it, and the result is recorded so the
    // destructor quits only a subsystem this object brought up.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        m_videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

cDirect3D9::~cDirect3D9()
{
    if (m_videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

UINT cDirect3D9::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    if (adapter != 0 || !IsDisplayFormat(format))
        return 0;
    // The list is rebuilt here and again in EnumAdapterModes, so a count taken earlier can differ
    // from what enumeration later finds if the display list changes.
    return static_cast<UINT>(AdapterModes().size());
}

HRESULT cDirect3D9::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode)
{
    if (adapter != 0 || !displayMode || !IsDisplayFormat(format))
        return D3DERR_INVALIDCALL;
    const std::vector<D3DDISPLAYMODE> modes = AdapterModes();
    if (mode >= modes.size())
        return D3DERR_INVALIDCALL;
    *displayMode = modes[mode];
    // Both display formats share one mode list, and the requested format is written into the
    // result, so enumerating A8R8G8B8 reports A8R8G8B8.
    displayMode->Format = format;
    return D3D_OK;
}

HRESULT cDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode)
{
    if (adapter != 0 || !displayMode)
        return D3DERR_INVALIDCALL;
    SDL_DisplayMode sdlMode{};
    // A missing SDL answer gives NOTAVAILABLE, while bad arguments above give INVALIDCALL.
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetCurrentDisplayMode(0, &sdlMode) != 0)
        return D3DERR_NOTAVAILABLE;
    displayMode->Width = static_cast<UINT>(sdlMode.w);
    displayMode->Height = static_cast<UINT>(sdlMode.h);
    displayMode->RefreshRate = static_cast<UINT>(sdlMode.refresh_rate);
    displayMode->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

HRESULT cDirect3D9::CheckDeviceType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                    D3DFORMAT backBufferFormat, BOOL)
{
    if (adapter != 0 || deviceType != D3DDEVTYPE_HAL || !IsDisplayFormat(adapterFormat))
        return D3DERR_NOTAVAILABLE;
    // D3DFMT_UNKNOWN is accepted as the back-buffer format alongside the two display formats.
    if (backBufferFormat != D3DFMT_UNKNOWN && !IsDisplayFormat(backBufferFormat))
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

HRESULT cDirect3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT, DWORD usage,
                                      D3DRESOURCETYPE, D3DFORMAT checkFormat)
{
    if (adapter != 0 || deviceType != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    const sFormatInfo* info = FindFormat(checkFormat);
    if (!info)
        return D3DERR_NOTAVAILABLE;
    // Each requested usage bit adds its own requirement, and failing any one rejects the format;
    // for example, a colour format that is not renderable fails when RENDERTARGET is asked for.
    if ((usage & D3DUSAGE_DEPTHSTENCIL) && info->kind != eFormatKind::Depth)
        return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_RENDERTARGET) && (info->kind != eFormatKind::Color || !info->renderable))
        return D3DERR_NOTAVAILABLE;
    if ((usage & (D3DUSAGE_QUERY_SRGBREAD | D3DUSAGE_QUERY_SRGBWRITE)) && info->srgbFormat == 0)
        return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_QUERY_SRGBWRITE) && !info->renderable)
        return D3DERR_NOTAVAILABLE;
    // This is a success code, so a non-colour format with AUTOGENMIPMAP still passes SUCCEEDED()
    // but signals that mipmaps will not be generated.
    if ((usage & D3DUSAGE_AUTOGENMIPMAP) && info->kind != eFormatKind::Color)
        return D3DOK_NOAUTOGEN;
    return D3D_OK;
}

HRESULT cDirect3D9::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat, BOOL,
                                               D3DMULTISAMPLE_TYPE multiSampleType, DWORD* qualityLevels)
{
    if (adapter != 0 || deviceType != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    // The count is cleared after the adapter check, so it reads 0 on every NOTAVAILABLE return but
    // is left untouched on INVALIDCALL.
    if (qualityLevels)
        *qualityLevels = 0;
    const sFormatInfo* info = FindFormat(surfaceFormat);
    if (!info)
        return D3DERR_NOTAVAILABLE;
    // SamplesFor returns 0 for an unsupported type, and a supported type reports one quality
    // level, so only quality 0 is valid.
    const bool supported = multiSampleType == D3DMULTISAMPLE_NONE || SamplesFor(multiSampleType, 0, *info) != 0;
    if (!supported)
        return D3DERR_NOTAVAILABLE;
    if (qualityLevels)
        *qualityLevels = 1;
    return D3D_OK;
}

HRESULT cDirect3D9::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT, D3DFORMAT,
                                           D3DFORMAT depthStencilFormat)
{
    if (adapter != 0 || deviceType != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    const sFormatInfo* info = FindFormat(depthStencilFormat);
    // The adapter and render-target formats are ignored, and any format whose table entry is a
    // depth kind matches.
    return info && info->kind == eFormatKind::Depth ? D3D_OK : D3DERR_NOTAVAILABLE;
}

void cDirect3D9::FillCaps(D3DCAPS9& caps)
{
    // Zeroing first leaves every field not set below at 0.
    std::memset(&caps, 0, sizeof caps);
    const sTestHooks& hooks = TestHooks();
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.Caps2 = D3DCAPS2_CANAUTOGENMIPMAP | D3DCAPS2_FULLSCREENGAMMA;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps.RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                      D3DPRASTERCAPS_ANISOTROPY | D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG |
                      D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_SCISSORTEST | D3DPRASTERCAPS_MULTISAMPLE_TOGGLE;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_TSSARGTEMP | D3DPMISCCAPS_PERSTAGECONSTANT;
    // 0xFF sets all eight comparison-function bits for both depth and alpha tests.
    caps.ZCmpCaps = caps.AlphaCmpCaps = 0xFF;
    caps.SrcBlendCaps = caps.DestBlendCaps = 0x3FFF;
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                       D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    caps.TextureFilterCaps = caps.CubeTextureFilterCaps =
        D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
        D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
        D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    caps.TextureAddressCaps =
        D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_BORDER;
    caps.MaxTextureWidth = caps.MaxTextureHeight = 8192;
    caps.MaxTextureRepeat = 8192;
    caps.MaxTextureAspectRatio = 8192;
    caps.MaxAnisotropy = 16;
    caps.MaxVertexW = 1e10f;
    caps.StencilCaps = 0xFF;
    // The low bits of FVFCaps give the texture-coordinate set count, here 8.
    caps.FVFCaps = 8;
    // Every stage operation but premodulation and bump mapping.
    caps.TextureOpCaps = (D3DTEXOPCAPS_LERP << 1) - 1;
    caps.TextureOpCaps &= ~(D3DTEXOPCAPS_PREMODULATE | D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE);
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    caps.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                                D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = 6;
    caps.MaxPointSize = 256.f;
    caps.MaxPrimitiveCount = 0xFFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 4;
    caps.MaxStreamStride = 255;
    caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
    caps.MaxVertexShaderConst = 256;
    // With the hook off, the pixel-shader version is 0 and PixelShader1xMaxValue is 0, so callers
    // see no pixel-shader support.
    caps.PixelShaderVersion = hooks.pixelShaders ? D3DPS_VERSION(2, 0) : 0;
    caps.PixelShader1xMaxValue = hooks.pixelShaders ? 8.f : 0.f;
    caps.NumberOfAdaptersInGroup = 1;
    caps.NumSimultaneousRTs = 1;
    caps.VS20Caps.NumTemps = 12;
    caps.PS20Caps.NumTemps = 12;
    caps.PS20Caps.NumInstructionSlots = 96;
}

HRESULT cDirect3D9::GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps)
{
    // A bad adapter or null pointer gives INVALIDCALL and is checked before the device type, which
    // gives NOTAVAILABLE.
    if (adapter != 0 || !caps)
        return D3DERR_INVALIDCALL;
    if (deviceType != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    FillCaps(*caps);
    return D3D_OK;
}

HRESULT cDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* presentationParameters,
                                 IDirect3DDevice9** returnedDeviceInterface)
{
    if (!returnedDeviceInterface)
        return D3DERR_INVALIDCALL;
    *returnedDeviceInterface = nullptr;
    if (adapter != 0 || !presentationParameters)
        return D3DERR_INVALIDCALL;
    if (deviceType != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    cDevice* device = nullptr;
    // cDevice::Create receives this object and the caller's parameters, and its failure code is
    // returned unchanged.
    const HRESULT hr = cDevice::Create(this, focusWindow, behaviorFlags, *presentationParameters, &device);
    if (FAILED(hr))
        return hr;
    *returnedDeviceInterface = device;
    return D3D_OK;
}

} // namespace quorbel::d3d

IDirect3D9* Direct3DCreate9(UINT)
{
    // The SDK version argument is ignored, and each call allocates a new object with new.
    return new quorbel::d3d::cDirect3D9();
}
