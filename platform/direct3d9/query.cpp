/*
 * Implements Direct3D 9 event and occlusion queries on GL. Event queries place a GL fence on each
 * END and poll it without waiting. Occlusion queries own a GL query object whose counting is
 * started and stopped through the device, so the device can tell a running query when another one
 * begins (MarkEnded). GetData reads whichever result the type has once the query is no longer
 * being built.
 */
#include "query.h"

#include "d3d9_object.h"
#include "device.h"

#include <cstring>

namespace quorbel::d3d {

cQuery::cQuery(cDevice* device, D3DQUERYTYPE type) : m_device(device), m_type(type)
{
    // Only occlusion queries need a GL query object; an event query keeps m_query at 0 and uses a
    // fence instead.
    if (m_type == D3DQUERYTYPE_OCCLUSION)
        glGenQueries(1, &m_query);
    m_device->AddRef();
}

cQuery::~cQuery()
{
    // Made current first so the deletes below act on the device's context; a query still counting
    // is ended through the device before it goes.
    m_device->MakeCurrent();
    if (m_state == eState::Building && m_type == D3DQUERYTYPE_OCCLUSION)
        m_device->EndOcclusionQuery(this);
    if (m_query)
        glDeleteQueries(1, &m_query);
    if (m_fence)
        glDeleteSync(m_fence);
    m_device->Release();
}

HRESULT cQuery::GetDevice(IDirect3DDevice9** device)
{
    return ReturnReference<IDirect3DDevice9>(m_device, device);
}

HRESULT cQuery::Issue(DWORD issueFlags)
{
    m_device->MakeCurrent();
    if (m_type == D3DQUERYTYPE_EVENT)
    {
        // BEGIN means nothing for an event; each END replaces the earlier fence, so GetData
        // reports on the latest END only.
        if (issueFlags & D3DISSUE_END)
        {
            if (m_fence)
                glDeleteSync(m_fence);
            m_fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            m_state = eState::Issued;
        }
        return D3D_OK;
    }
    if (issueFlags & D3DISSUE_BEGIN)
    {
        m_device->BeginOcclusionQuery(this, m_query);
        m_state = eState::Building;
    }
    if (issueFlags & D3DISSUE_END)
    {
        // An end without a begin counts nothing.
        if (m_state != eState::Building)
            m_device->BeginOcclusionQuery(this, m_query);
        m_device->EndOcclusionQuery(this);
        m_state = eState::Issued;
    }
    return D3D_OK;
}

HRESULT cQuery::GetData(void* data, DWORD size, DWORD getDataFlags)
{
    m_device->MakeCurrent();
    if (m_state == eState::Building)
        return D3DERR_INVALIDCALL;
    // A size of 0 asks only whether the result is ready; any smaller nonzero size cannot hold the
    // result.
    if (data && size != 0 && size < GetDataSize())
        return D3DERR_INVALIDCALL;
    DWORD result = 0;
    if (m_type == D3DQUERYTYPE_EVENT)
    {
        if (m_fence)
        {
            const GLenum status =
                glClientWaitSync(m_fence, (getDataFlags & D3DGETDATA_FLUSH) ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
            if (status == GL_TIMEOUT_EXPIRED)
                return S_FALSE;
        }
        // An event never issued has no fence and reports TRUE at once.
        result = TRUE;
    }
    else if (m_state == eState::Issued)
    {
        // Asked to flush, the caller means to wait for the count: waiting
        // here in one call spares it a loop of polls and flushes.
        GLuint available = (getDataFlags & D3DGETDATA_FLUSH) ? GL_TRUE : GL_FALSE;
        if (!available)
            glGetQueryObjectuiv(m_query, GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available)
            return S_FALSE;
        GLuint samples = 0;
        // GL_QUERY_RESULT waits for the count when it is not yet available, which is how the flush
        // case above blocks.
        glGetQueryObjectuiv(m_query, GL_QUERY_RESULT, &samples);
        result = samples;
    }
    if (data && size != 0)
        std::memcpy(data, &result, GetDataSize());
    return D3D_OK;
}

} // namespace quorbel::d3d
