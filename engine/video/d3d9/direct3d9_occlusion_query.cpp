/*
 * Wraps one Direct3D 9 occlusion query. Begin and End issue it, and GetResult waits for the pixel
 * count and keeps it for GetLastResult.
 */
#include "video/d3d9/direct3d9_occlusion_query.h"

#include "core/exception.h"
#include "video/d3d9/direct3d9_error.h"

namespace quorbel::video {

cDirect3D9OcclusionQuery::cDirect3D9OcclusionQuery(IDirect3DDevice9* device) : m_device(device)
{
    // A null output pointer only asks the device whether the query type exists.
    if (!device || FAILED(device->CreateQuery(D3DQUERYTYPE_OCCLUSION, nullptr)))
        ThrowException("cDirect3D9OcclusionQuery::Create : not supported");
    const HRESULT hr = device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &m_query);
    if (FAILED(hr) || !m_query)
        ThrowException("cDirect3D9OcclusionQuery::Create : %s", GetDirect3D9ErrorText(hr));
}

cDirect3D9OcclusionQuery::~cDirect3D9OcclusionQuery()
{
    if (m_query)
        m_query->Release();
}

void cDirect3D9OcclusionQuery::Begin()
{
    m_query->Issue(D3DISSUE_BEGIN);
}

void cDirect3D9OcclusionQuery::End()
{
    m_query->Issue(D3DISSUE_END);
    m_issued = true;
}

u32 cDirect3D9OcclusionQuery::GetResult()
{
    if (!m_issued)
        return m_lastResult;
    DWORD pixels = 0;
    HRESULT hr;
    // Spins, flushing the command buffer, while the result is still pending.
    while ((hr = m_query->GetData(&pixels, sizeof pixels, D3DGETDATA_FLUSH)) == S_FALSE) {
    }
    // A failed read keeps the earlier count, and either way a new End is needed before the query
    // is read again.
    if (SUCCEEDED(hr))
        m_lastResult = static_cast<u32>(pixels);
    m_issued = false;
    return m_lastResult;
}

bool cDirect3D9OcclusionQuery::IsAvailable()
{
    ThrowException("cDirect3D9OcclusionQuery::IsAvailable : not implemented yet");
}

} // namespace quorbel::video
