#pragma once

#include <d3d9.h>

#include "video/common_material.h"

namespace quorbel::video {

class cCommonRenderer;

// A material that sets the device's lighting material and, through the
// renderer, its textures and render states.
class cDirect3D9Material final : public cCommonMaterial
{
public:
    cDirect3D9Material(IDirect3DDevice9* device, cCommonRenderer* renderer);
    // A material still current in the renderer is forgotten there.
    ~cDirect3D9Material() override;

    void Bind() override;
    void Unbind() override;

    const D3DMATERIAL9& GetD3DMaterial() const { return m_material; }

protected:
    void OnColorsChanged() override;

private:
    int BoundStages() const;

    IDirect3DDevice9* m_device;
    cCommonRenderer* m_renderer;
    D3DMATERIAL9 m_material{};
};

} // namespace quorbel::video
