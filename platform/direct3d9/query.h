/*
 * Declares the query object, which tracks its counting state so that Issue and GetData can follow
 * the Direct3D 9 call order and the device can end a running occlusion query (MarkEnded).
 */
#pragma once
// Occlusion and event queries.

#include "d3d9.h"
#include "d3d9_object.h"

#include <epoxy/gl.h>

namespace quorbel::d3d {

class cDevice;

class cQuery final : public tRefCounted<IDirect3DQuery9>
{
public:
    cQuery(cDevice* device, D3DQUERYTYPE type);
    ~cQuery() override;
    cQuery(const cQuery&) = delete;
    cQuery& operator=(const cQuery&) = delete;

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DQUERYTYPE GetType() override { return m_type; }
    DWORD GetDataSize() override { return m_type == D3DQUERYTYPE_OCCLUSION ? sizeof(DWORD) : sizeof(BOOL); }
    HRESULT Issue(DWORD issueFlags) override;
    HRESULT GetData(void* data, DWORD size, DWORD getDataFlags) override;

    // The device ended the counting (another query began).
    void MarkEnded() { m_state = eState::Issued; }

private:
    enum class eState
    {
        // Never issued; GetData reports at once.
        Signaled,
        // Between BEGIN and END; GetData is refused.
        Building,
        Issued,
    };

    cDevice* m_device;
    D3DQUERYTYPE m_type;
    // Occlusion only; 0 for events.
    GLuint m_query = 0;
    // Events only; null until the first END.
    GLsync m_fence = nullptr;
    eState m_state = eState::Signaled;
};

} // namespace quorbel::d3d
