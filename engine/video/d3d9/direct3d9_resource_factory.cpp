/*
 * Makes Direct3D 9 textures and buffers for the renderer. Each object gets the renderer's current
 * device and the renderer itself. Memory comes from nothrow new, and a null result is turned into
 * a thrown exception carrying a fixed message.
 */
#include "video/d3d9/direct3d9_resource_factory.h"

#include <new>

#include "core/exception.h"
#include "video/d3d9/direct3d9_buffer.h"
#include "video/d3d9/direct3d9_renderer.h"
#include "video/d3d9/direct3d9_texture.h"

namespace quorbel::video {

namespace {

// Returns a non-null object unchanged, otherwise throws. failure goes through "%s", so a '%' in
// the text is never read as a format directive.
template <class tObject>
tObject* Checked(tObject* object, const char* failure)
{
    if (!object)
        ThrowException("%s", failure);
    return object;
}

} // namespace

cCommonTexture2D* cDirect3D9ResourceFactory::CreateTexture2D(const char* name)
{
    // The device is read now, not stored. A texture made before the device exists gets a null
    // device.
    return Checked(new (std::nothrow) cDirect3D9Texture2D(name, m_renderer->GetDevice(), m_renderer),
                   "failed to allocate memory for texture");
}

IVertexBuffer* cDirect3D9ResourceFactory::CreateVertexBuffer()
{
    return Checked(new (std::nothrow) cDirect3D9VertexBuffer(m_renderer->GetDevice(), m_renderer),
                   "failed to allocate memory for vertex buffer");
}

IIndexBuffer* cDirect3D9ResourceFactory::CreateIndexBuffer()
{
    return Checked(new (std::nothrow) cDirect3D9IndexBuffer(m_renderer->GetDevice(), m_renderer),
                   "failed to allocate memory for index buffer");
}

} // namespace quorbel::video
