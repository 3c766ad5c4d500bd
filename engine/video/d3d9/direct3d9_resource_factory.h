#pragma once

#include "video/resource_factory.h"

namespace quorbel::video {

class cDirect3D9Renderer;

// Makes Direct3D 9 textures and buffers on the renderer's device (read when
// each object is made). There are no cube textures.
class cDirect3D9ResourceFactory final : public cResourceFactory
{
public:
    explicit cDirect3D9ResourceFactory(cDirect3D9Renderer* renderer) : m_renderer(renderer) {}

    cCommonTexture2D* CreateTexture2D(const char* name) override;
    ITextureCube* CreateTextureCube(const char*) override { return nullptr; }
    IVertexBuffer* CreateVertexBuffer() override;
    IIndexBuffer* CreateIndexBuffer() override;

private:
    cDirect3D9Renderer* m_renderer;
};

} // namespace quorbel::video
