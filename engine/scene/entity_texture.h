#pragma once

#include "core/engine.h"
#include "video/renderer.h"
#include "video/texture.h"

// Texture handling shared by the placeable objects: every one owns one
// reference of each texture it holds.
namespace quorbel::scene {

inline void ReleaseEntityTexture(video::ITexture2D*& texture)
{
    if (texture)
        texture->Release();
    texture = nullptr;
}

// Replaces the texture by the file's; null when the name is empty, there is
// no renderer or the file cannot be loaded.
inline void LoadEntityTexture(video::ITexture2D*& texture, const char* file)
{
    ReleaseEntityTexture(texture);
    if (file && *file && g_pRenderer)
        texture = g_pRenderer->CreateTexture(file);
}

// Never null.
inline const char* EntityTextureName(video::ITexture* texture)
{
    return texture ? texture->GetName().c_str() : "";
}

} // namespace quorbel::scene
