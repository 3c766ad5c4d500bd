#pragma once
// The OpenGL texture behind a Direct3D 9 texture, cube texture or surface,
// with locking of one level (or cube face level) at a time.

#include "d3d9.h"
#include "format_info.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace quorbel::d3d {

class cTextureStorage
{
public:
    // target GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP; levels 0 means a full chain.
    cTextureStorage(const sFormatInfo& format, GLenum target, uint32_t width, uint32_t height, uint32_t levels,
                    bool autoGenMips);
    // A multisampled 2D surface (GL_TEXTURE_2D_MULTISAMPLE) of `samples` samples.
    static std::unique_ptr<cTextureStorage> Multisampled(const sFormatInfo& format, uint32_t width, uint32_t height,
                                                         uint32_t samples);
    ~cTextureStorage();
    cTextureStorage(const cTextureStorage&) = delete;
    cTextureStorage& operator=(const cTextureStorage&) = delete;

    GLuint Name() const { return m_name; }
    GLenum Target() const { return m_target; }
    // 0 for a storage that is not multisampled.
    uint32_t Samples() const { return m_samples; }
    // The texture holding the picture: the storage itself, or for a
    // multisampled one a single-sample copy, resolved now.
    GLuint Resolved();
    // A view of the texture that decodes sRGB when sampled (made on first
    // use); the texture itself when the format has no sRGB form.
    GLuint SrgbView();
    // Keeps the sRGB view's first level with the texture's (SetLOD).
    void SetBaseLevel(uint32_t level);
    const sFormatInfo& Format() const { return m_format; }
    uint32_t Levels() const { return m_levels; }
    uint32_t Width(uint32_t level) const { return MipSize(m_width, level); }
    uint32_t Height(uint32_t level) const { return MipSize(m_height, level); }
    uint32_t Faces() const { return m_target == GL_TEXTURE_CUBE_MAP ? 6 : 1; }
    bool AutoGenMips() const { return m_autoGenMips; }

    HRESULT Lock(uint32_t face, uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT Unlock(uint32_t face, uint32_t level);
    void GenerateMips();

    // Reads a whole level in the Direct3D layout (rows top first, tightly packed).
    bool ReadLevel(uint32_t face, uint32_t level, void* data, uint32_t size);
    // Marks that the level was drawn into (render targets).
    void MarkDefined(uint32_t face, uint32_t level);

private:
    struct sLock
    {
        bool active = false;
        bool defined = false; // holds contents worth reading back
        DWORD flags = 0;
        RECT rect{};
        std::vector<uint8_t> data;
    };

    sLock* Slot(uint32_t face, uint32_t level);
    void ReadRect(uint32_t face, uint32_t level, const RECT& rect, void* data, uint32_t size);
    void WriteRect(uint32_t face, uint32_t level, const RECT& rect, const void* data, uint32_t size);

    cTextureStorage(const sFormatInfo& format, uint32_t width, uint32_t height, uint32_t samples);
    void SetSwizzle(GLuint name) const;

    const sFormatInfo& m_format;
    GLenum m_target;
    uint32_t m_samples = 0;
    GLuint m_resolved = 0;
    GLuint m_resolveFramebuffers[2] = {};
    GLuint m_srgbView = 0;
    uint32_t m_width;
    uint32_t m_height;
    uint32_t m_levels;
    bool m_autoGenMips;
    GLuint m_name = 0;
    std::vector<sLock> m_locks; // face-major: face * levels + level
};

} // namespace quorbel::d3d
