/*
 * Declares the Direct3D 9 entry object that answers adapter and format queries and creates devices
 * for a single adapter. Reference counting for the IDirect3D9 interface comes from tRefCounted,
 * and FillCaps is static so the capability table can be filled without an instance.
 */
#pragma once
// The Direct3D object: adapter modes, capabilities and device creation.

#include "d3d9.h"
#include "d3d9_object.h"

namespace quorbel::d3d {

// Final, so every IDirect3D9 call made through this object resolves to the overrides below.
class cDirect3D9 final : public tRefCounted<IDirect3D9>
{
public:
    cDirect3D9();
    ~cDirect3D9() override;

    // Fixed at one, so callers that enumerate adapters by this count only ever visit adapter 0.
    UINT GetAdapterCount() override { return 1; }
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                            D3DFORMAT backBufferFormat, BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multiSampleType, DWORD* qualityLevels) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* presentationParameters,
                         IDirect3DDevice9** returnedDeviceInterface) override;

    // The capabilities of the one adapter (lowered by the test hooks).
    static void FillCaps(D3DCAPS9& caps);

private:
    bool m_videoStarted = false;
};

} // namespace quorbel::d3d
