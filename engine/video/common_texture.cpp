/*
 * Keeps a 2D texture's sampling settings, reference count and image record, and works out its
 * device memory from that record. Release counts down and deletes only memory textures.
 * MarkCreated stores the skipped level count and frees the pixel copy, so later size queries still
 * use the dimensions kept in the record.
 */
#include "video/common_texture.h"

#include "core/log.h"

namespace quorbel::video {

cCommonTexture2D::cCommonTexture2D(const char* name) : m_name(name ? name : kMemoryTextureName) {}

cCommonTexture2D::~cCommonTexture2D()
{
    FreePixels();
}

ITexture* cCommonTexture2D::AddRef()
{
    ++m_references;
    return this;
}

void cCommonTexture2D::Release()
{
    // A count already at 0 or below is left as it is.
    if (m_references <= 0)
        return;
    if (--m_references > 0)
        return;
    Log("cCommonTexture2D::Release : texture '%s' released\n", m_name.c_str());
    if (!IsMemoryTexture())
        return; // stays in the registry's cache
    OnDestroy();
    delete this;
}

u32 cCommonTexture2D::GetMemoryUsage()
{
    // A record with 0 levels counts as one level, and skipped top levels are subtracted only for
    // DXT-compressed images.
    const u32 stored = m_image.mipCount > 0 ? m_image.mipCount : 1;
    const bool compressed = DXTBlockBytes(m_image.compression) != 0;
    const u32 skipped = compressed ? m_skippedLevels : 0;
    u32 width = m_image.width, height = m_image.height;
    for (u32 level = 0; level < skipped; ++level) {
        width = NextLevelSize(width);
        height = NextLevelSize(height);
    }
    u64 bytes = 0;
    for (u32 level = skipped; level < stored; ++level) {
        bytes += ImageLevelBytes(m_image.compression, width, height, m_image.bytesPerPixel);
        width = NextLevelSize(width);
        height = NextLevelSize(height);
    }
    // The 64-bit sum saturates at the largest u32.
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(bytes);
}

void cCommonTexture2D::MarkCreated(u32 skippedLevels)
{
    m_skippedLevels = skippedLevels;
    m_created = true;
    FreePixels();
}

void cCommonTexture2D::FreePixels()
{
    delete[] m_image.pixels;
    m_image.pixels = nullptr;
}

} // namespace quorbel::video
