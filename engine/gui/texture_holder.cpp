/*
 * Holds at most one counted texture reference, released when the holder is destroyed.
 */
#include "gui/texture_holder.h"

#include "video/texture.h"

namespace quorbel::gui {

cTextureHolder::~cTextureHolder()
{
    Set(nullptr);
}

void cTextureHolder::Set(video::ITexture* texture)
{
    if (texture == m_texture)
        return;
    video::ITexture* previous = m_texture;
    // Takes the new reference before releasing the old.
    m_texture = texture ? texture->AddRef() : nullptr;
    if (previous)
        previous->Release();
}

} // namespace quorbel::gui
