#pragma once

#include <d3d9.h>

#include "video/occlusion_query.h"

namespace quorbel::video {

// Counts the pixels that pass between Begin and End.
class cDirect3D9OcclusionQuery final : public IOcclusionQuery
{
public:
    // Throws cException when the device has no occlusion queries.
    explicit cDirect3D9OcclusionQuery(IDirect3DDevice9* device);
    ~cDirect3D9OcclusionQuery() override;
    cDirect3D9OcclusionQuery(const cDirect3D9OcclusionQuery&) = delete;
    cDirect3D9OcclusionQuery& operator=(const cDirect3D9OcclusionQuery&) = delete;

    void Release() override { delete this; }
    // Waits for the count of the last Begin/End pair and keeps it; a query
    // never ended gives the kept count.
    u32 GetResult() override;
    u32 GetLastResult() override { return m_lastResult; }
    void Begin() override;
    void End() override;
    // Throws cException.
    bool IsAvailable() override;

private:
    IDirect3DDevice9* m_device;
    IDirect3DQuery9* m_query = nullptr;
    u32 m_lastResult = 0;
    bool m_issued = false;
};

} // namespace quorbel::video
