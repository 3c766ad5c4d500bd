#pragma once

namespace quorbel::video {

class cCommonTexture2D;
class ITextureCube;
class IVertexBuffer;
class IIndexBuffer;

// Makes the device objects of one renderer for the resource registry.
// Allocation failures throw cException.
class cResourceFactory
{
public:
    virtual ~cResourceFactory() = default;
    // A null name gives a "__memory" texture.
    virtual cCommonTexture2D* CreateTexture2D(const char* name) = 0;
    // Null when the renderer has no cube textures.
    virtual ITextureCube* CreateTextureCube(const char* name) = 0;
    virtual IVertexBuffer* CreateVertexBuffer() = 0;
    virtual IIndexBuffer* CreateIndexBuffer() = 0;
};

} // namespace quorbel::video
