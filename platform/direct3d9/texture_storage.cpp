/*
 * Wraps one GL texture object (2D, cube or 2D multisample) with immutable storage, plus helpers
 * made on first use. One helper is a single-sample copy with two framebuffers for resolving
 * multisampled content; the other is an sRGB texture view. Direct3D-style locking is emulated per
 * face level with a CPU staging buffer: Lock fills it from the texture unless the level was never
 * written or the lock discards, and Unlock writes it back unless read-only. The format's swizzle
 * is applied to every texture name created, so views and resolved copies sample like the main
 * texture. The texture and surface classes make the context current before calling in.
 */
#include "texture_storage.h"

#include <algorithm>
#include <memory>

namespace quorbel::d3d {

cTextureStorage::cTextureStorage(const sFormatInfo& format, GLenum target, uint32_t width, uint32_t height,
                                 uint32_t levels, bool autoGenMips)
    : m_format(format), m_target(target), m_width(width), m_height(height), m_autoGenMips(autoGenMips)
{
    const uint32_t full = FullMipCount(width, height);
    m_levels = (levels == 0 || levels > full || autoGenMips) ? full : levels;
    glCreateTextures(target, 1, &m_name);
    glTextureStorage2D(m_name, static_cast<GLsizei>(m_levels), format.internalFormat, static_cast<GLsizei>(width),
                       static_cast<GLsizei>(height));
    // Caps sampling at the last allocated level so an incomplete chain is never sampled.
    glTextureParameteri(m_name, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(m_levels - 1));
    SetSwizzle(m_name);
    // One lock slot per face level, face-major like the texture's surface table.
    m_locks.resize(static_cast<size_t>(Faces()) * m_levels);
}

cTextureStorage::cTextureStorage(const sFormatInfo& format, uint32_t width, uint32_t height, uint32_t samples)
    : m_format(format), m_target(GL_TEXTURE_2D_MULTISAMPLE), m_samples(samples), m_width(width), m_height(height),
      m_levels(1), m_autoGenMips(false)
{
    glCreateTextures(m_target, 1, &m_name);
    glTextureStorage2DMultisample(m_name, static_cast<GLsizei>(samples), format.internalFormat,
                                  static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_TRUE);
    // The driver may round the count up.
    GLint actual = 0;
    // Reads back the real count so m_samples matches what the driver allocated.
    glGetTextureLevelParameteriv(m_name, 0, GL_TEXTURE_SAMPLES, &actual);
    if (actual > 0)
        m_samples = static_cast<uint32_t>(actual);
    // A single slot, so MarkDefined(0, 0) still works for a multisampled back buffer; Lock refuses
    // this storage anyway.
    m_locks.resize(1);
}

std::unique_ptr<cTextureStorage> cTextureStorage::Multisampled(const sFormatInfo& format, uint32_t width,
                                                               uint32_t height, uint32_t samples)
{
    return std::unique_ptr<cTextureStorage>(new cTextureStorage(format, width, height, samples));
}

void cTextureStorage::SetSwizzle(GLuint name) const
{
    // Formats without alpha read alpha as 1; red-only formats read green and blue as 1;
    // luminance-alpha formats spread red to RGB and take alpha from green.
    if (m_format.alphaIsOne)
        glTextureParameteri(name, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    if (m_format.redOnly)
    {
        glTextureParameteri(name, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        glTextureParameteri(name, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    }
    if (m_format.luminanceAlpha)
    {
        glTextureParameteri(name, GL_TEXTURE_SWIZZLE_G, GL_RED);
        glTextureParameteri(name, GL_TEXTURE_SWIZZLE_B, GL_RED);
        glTextureParameteri(name, GL_TEXTURE_SWIZZLE_A, GL_GREEN);
    }
}

cTextureStorage::~cTextureStorage()
{
    // The resolve texture and its two framebuffers are created together in Resolved, so one test
    // covers all three.
    if (m_resolved)
    {
        glDeleteFramebuffers(2, m_resolveFramebuffers);
        glDeleteTextures(1, &m_resolved);
    }
    if (m_srgbView)
        glDeleteTextures(1, &m_srgbView);
    glDeleteTextures(1, &m_name);
}

// Single-sample storage returns its own name. Otherwise every call blits again, so the copy always
// reflects the latest multisampled content.
GLuint cTextureStorage::Resolved()
{
    if (m_samples == 0)
        return m_name;
    if (!m_resolved)
    {
        glCreateTextures(GL_TEXTURE_2D, 1, &m_resolved);
        glTextureStorage2D(m_resolved, 1, m_format.internalFormat, static_cast<GLsizei>(m_width),
                           static_cast<GLsizei>(m_height));
        SetSwizzle(m_resolved);
        glCreateFramebuffers(2, m_resolveFramebuffers);
        // Depth formats attach as depth and blit the depth buffer; everything else uses colour
        // attachment 0.
        const GLenum attachment = m_format.kind == eFormatKind::Depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0;
        glNamedFramebufferTexture(m_resolveFramebuffers[0], attachment, m_name, 0);
        glNamedFramebufferTexture(m_resolveFramebuffers[1], attachment, m_resolved, 0);
    }
    // A blit is cut by the scissor rectangle.
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    const GLint w = static_cast<GLint>(m_width), h = static_cast<GLint>(m_height);
    glBlitNamedFramebuffer(m_resolveFramebuffers[0], m_resolveFramebuffers[1], 0, 0, w, h, 0, 0, w, h,
                           m_format.kind == eFormatKind::Depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Restores the scissor state the caller had.
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    return m_resolved;
}

GLuint cTextureStorage::SrgbView()
{
    // Formats without an sRGB variant, and multisampled storage, sample the main texture directly.
    if (m_format.srgbFormat == 0 || m_samples != 0)
        return m_name;
    if (!m_srgbView)
    {
        // glTextureView needs a name that has no object yet, which glGenTextures gives and
        // glCreateTextures would not.
        glGenTextures(1, &m_srgbView);
        glTextureView(m_srgbView, m_target, m_name, m_format.srgbFormat, 0, m_levels, 0, Faces());
        glTextureParameteri(m_srgbView, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(m_levels - 1));
        GLint base = 0;
        // The view starts at the main texture's current base level, so a LOD set before the view
        // existed still applies.
        glGetTextureParameteriv(m_name, GL_TEXTURE_BASE_LEVEL, &base);
        glTextureParameteri(m_srgbView, GL_TEXTURE_BASE_LEVEL, base);
        SetSwizzle(m_srgbView);
    }
    return m_srgbView;
}

// Keeps the sRGB view's base level in step with the main texture once the view exists.
void cTextureStorage::SetBaseLevel(uint32_t level)
{
    glTextureParameteri(m_name, GL_TEXTURE_BASE_LEVEL, static_cast<GLint>(level));
    if (m_srgbView)
        glTextureParameteri(m_srgbView, GL_TEXTURE_BASE_LEVEL, static_cast<GLint>(level));
}

// Null for an out-of-range face or level.
cTextureStorage::sLock* cTextureStorage::Slot(uint32_t face, uint32_t level)
{
    if (face >= Faces() || level >= m_levels)
        return nullptr;
    return &m_locks[static_cast<size_t>(face) * m_levels + level];
}

HRESULT cTextureStorage::Lock(uint32_t face, uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    sLock* slot = Slot(face, level);
    // Refuses a second lock of the same face level, and refuses depth and multisampled storage.
    if (!slot || !locked || slot->active || m_format.kind == eFormatKind::Depth || m_samples != 0)
        return D3DERR_INVALIDCALL;
    const LONG w = static_cast<LONG>(Width(level));
    const LONG h = static_cast<LONG>(Height(level));
    RECT r = rect ? *rect : RECT{0, 0, w, h};
    if (r.left < 0 || r.top < 0 || r.right > w || r.bottom > h || r.left >= r.right || r.top >= r.bottom)
        return D3DERR_INVALIDCALL;
    // Compressed rectangles must start on a 4-pixel block boundary: left 6 gives 6 & 3 = 2 and
    // fails.
    if (m_format.kind == eFormatKind::Compressed && ((r.left | r.top) & 3))
        return D3DERR_INVALIDCALL;
    const uint32_t rw = static_cast<uint32_t>(r.right - r.left);
    const uint32_t rh = static_cast<uint32_t>(r.bottom - r.top);
    const uint32_t pitch = RowPitch(m_format, rw);
    const uint32_t size = pitch * RowCount(m_format, rh);
    // Zero-filled, so a never-written level or a discarding lock starts from zeros.
    slot->data.assign(size, 0);
    if (slot->defined && !(flags & D3DLOCK_DISCARD))
        ReadRect(face, level, r, slot->data.data(), size);
    slot->active = true;
    slot->flags = flags;
    slot->rect = r;
    locked->Pitch = static_cast<INT>(pitch);
    locked->pBits = slot->data.data();
    return D3D_OK;
}

HRESULT cTextureStorage::Unlock(uint32_t face, uint32_t level)
{
    sLock* slot = Slot(face, level);
    if (!slot || !slot->active)
        return D3DERR_INVALIDCALL;
    // The lock ends even if the write below fails, so the slot can be locked again.
    slot->active = false;
    if (!(slot->flags & D3DLOCK_READONLY))
    {
        // The whole locked rectangle is written back whether or not the caller changed it.
        WriteRect(face, level, slot->rect, slot->data.data(), static_cast<uint32_t>(slot->data.size()));
        slot->defined = true;
        // Only a level 0 write regenerates the chain; GenerateMips itself skips single-level and
        // compressed storage.
        if (level == 0 && m_autoGenMips)
            GenerateMips();
    }
    // Swapping with an empty vector frees the staging memory, which clear() would keep as
    // capacity.
    std::vector<uint8_t>().swap(slot->data);
    return D3D_OK;
}

void cTextureStorage::GenerateMips()
{
    if (m_levels > 1 && m_format.kind != eFormatKind::Compressed)
        glGenerateTextureMipmap(m_name);
}

void cTextureStorage::MarkDefined(uint32_t face, uint32_t level)
{
    if (sLock* slot = Slot(face, level))
        slot->defined = true;
}

// Whole-level read for callers outside locking. It fails on depth storage or when the buffer is
// smaller than LevelSize.
bool cTextureStorage::ReadLevel(uint32_t face, uint32_t level, void* data, uint32_t size)
{
    if (face >= Faces() || level >= m_levels || m_format.kind == eFormatKind::Depth)
        return false;
    const RECT r{0, 0, static_cast<LONG>(Width(level)), static_cast<LONG>(Height(level))};
    if (size < LevelSize(m_format, Width(level), Height(level)))
        return false;
    ReadRect(face, level, r, data, size);
    return true;
}

void cTextureStorage::ReadRect(uint32_t face, uint32_t level, const RECT& r, void* data, uint32_t size)
{
    // Cube faces are addressed as z layers of the texture.
    const GLint zoffset = m_target == GL_TEXTURE_CUBE_MAP ? static_cast<GLint>(face) : 0;
    const GLsizei w = r.right - r.left;
    const GLsizei h = r.bottom - r.top;
    if (m_format.kind == eFormatKind::Compressed)
    {
        // Whole blocks: the last block column or row may reach past a small level.
        const GLsizei bw = std::min<GLsizei>((w + 3) & ~3, static_cast<GLsizei>(Width(level)) - r.left);
        // For example, a 2x2 level with rect 0,0,2,2 gives (2 + 3) & ~3 = 4, clamped to 2 - 0 = 2.
        const GLsizei bh = std::min<GLsizei>((h + 3) & ~3, static_cast<GLsizei>(Height(level)) - r.top);
        glGetCompressedTextureSubImage(m_name, static_cast<GLint>(level), r.left, r.top, zoffset, bw, bh, 1,
                                       static_cast<GLsizei>(size), data);
        return;
    }
    // Uncompressed reads go through Resolved(), which is the main texture for single-sample
    // storage.
    glGetTextureSubImage(Resolved(), static_cast<GLint>(level), r.left, r.top, zoffset, w, h, 1, m_format.uploadFormat,
                         m_format.uploadType, static_cast<GLsizei>(size), data);
}

void cTextureStorage::WriteRect(uint32_t face, uint32_t level, const RECT& r, const void* data, uint32_t size)
{
    const GLint lvl = static_cast<GLint>(level);
    GLsizei w = r.right - r.left;
    GLsizei h = r.bottom - r.top;
    if (m_format.kind == eFormatKind::Compressed)
    {
        // The same block rounding and clamping as ReadRect, so the uploaded size matches the
        // staging buffer.
        w = std::min<GLsizei>((w + 3) & ~3, static_cast<GLsizei>(Width(level)) - r.left);
        h = std::min<GLsizei>((h + 3) & ~3, static_cast<GLsizei>(Height(level)) - r.top);
        // Cube faces need the 3D call with the face as z offset; 2D textures use the 2D call.
        if (m_target == GL_TEXTURE_CUBE_MAP)
            glCompressedTextureSubImage3D(m_name, lvl, r.left, r.top, static_cast<GLint>(face), w, h, 1,
                                          m_format.internalFormat, static_cast<GLsizei>(size), data);
        else
            glCompressedTextureSubImage2D(m_name, lvl, r.left, r.top, w, h, m_format.internalFormat,
                                          static_cast<GLsizei>(size), data);
        return;
    }
    if (m_target == GL_TEXTURE_CUBE_MAP)
        glTextureSubImage3D(m_name, lvl, r.left, r.top, static_cast<GLint>(face), w, h, 1, m_format.uploadFormat,
                            m_format.uploadType, data);
    else
        glTextureSubImage2D(m_name, lvl, r.left, r.top, w, h, m_format.uploadFormat, m_format.uploadType, data);
}

} // namespace quorbel::d3d
