/*
 * Counts logged calls, releases both recording wrappers by reference count, and holds the two
 * IDirect3D9 methods that do more than forward. These two fake multisample support and wrap each
 * new device so its calls land in the same log.
 */
#include "recording_d3d9.h"

#include <algorithm>

int cDeviceCallLog::Count(const std::string& name, std::initializer_list<double> args) const
{
    int count = 0;
    for (const sDeviceCall& call : m_calls)
    {
        // A call with fewer arguments than the pattern cannot match, and std::equal compares only
        // the pattern's length. So Count("SetSamplerState", {0}) counts every sampler-0 call
        // whatever its type and value, and an empty pattern counts every call of that name.
        if (call.name != name || call.args.size() < args.size())
            continue;
        if (std::equal(args.begin(), args.end(), call.args.begin()))
            ++count;
    }
    return count;
}

ULONG cRecordingDevice::Release()
{
    // The new count is kept in a local so nothing reads a member after delete; the single inner
    // reference is given up only when the wrapper dies.
    const ULONG refs = --m_refs;
    if (refs == 0)
    {
        m_inner->Release();
        delete this;
    }
    return refs;
}

ULONG cRecordingDirect3D9::Release()
{
    const ULONG refs = --m_refs;
    if (refs == 0)
    {
        m_inner->Release();
        delete this;
    }
    return refs;
}

HRESULT cRecordingDirect3D9::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat,
                                                        BOOL windowed, D3DMULTISAMPLE_TYPE multiSampleType,
                                                        DWORD* qualityLevels)
{
    m_log->Record("CheckDeviceMultiSampleType", {static_cast<double>(multiSampleType)});
    // Each type is answered as supported with one quality level, without asking the real object;
    // the call is logged either way.
    if (m_options.acceptMultisample)
    {
        if (qualityLevels)
            *qualityLevels = 1;
        return D3D_OK;
    }
    return m_inner->CheckDeviceMultiSampleType(adapter, deviceType, surfaceFormat, windowed, multiSampleType,
                                               qualityLevels);
}

HRESULT cRecordingDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                                          D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** result)
{
    m_log->Record("CreateDevice", {static_cast<double>(behaviorFlags)});
    // lastParameters keeps the caller's request as given, even when the copy forwarded below has
    // its multisample type dropped.
    if (parameters)
        lastParameters = *parameters;
    lastBehaviorFlags = behaviorFlags;
    D3DPRESENT_PARAMETERS forwarded{};
    if (parameters)
    {
        forwarded = *parameters;
        if (m_options.acceptMultisample)
            forwarded.MultiSampleType = D3DMULTISAMPLE_NONE;
    }
    IDirect3DDevice9* inner = nullptr;
    const HRESULT hr =
        m_inner->CreateDevice(adapter, deviceType, focusWindow, behaviorFlags, parameters ? &forwarded : nullptr, &inner);
    if (FAILED(hr) || !inner)
    {
        if (result)
            *result = nullptr;
        return hr;
    }
    *result = new cRecordingDevice(inner, m_log);
    return hr;
}
