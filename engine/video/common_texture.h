#pragma once

#include <string>

#include "video/image_data.h"
#include "video/texture.h"

namespace quorbel::video {

// Name of textures made from memory; they are never cached by name.
constexpr const char* kMemoryTextureName = "__memory";

// Sampling settings, reference count and the image record of a 2D texture.
// A file texture released to 0 stays alive in the registry's cache; a memory
// texture is destroyed.
class cCommonTexture2D : public ITexture2D
{
public:
    // A null name gives "__memory".
    explicit cCommonTexture2D(const char* name);
    ~cCommonTexture2D() override;
    cCommonTexture2D(const cCommonTexture2D&) = delete;
    cCommonTexture2D& operator=(const cCommonTexture2D&) = delete;

    ITexture* AddRef() override;
    void Release() override;
    void SetFiltration(int filtration) override { m_filtration = filtration; }
    void SetAnisotropy(int anisotropy) override { m_anisotropy = anisotropy; }
    void SetReserved(int value) override { m_reserved = value; }
    void SetClamp(int clamp) override { m_clamp = clamp; }
    int GetType() override { return 1; }
    int GetFiltration() override { return m_filtration; }
    int GetAnisotropy() override { return m_anisotropy; }
    int GetReserved() override { return m_reserved; }
    int GetClamp() override { return m_clamp; }
    int GetReservedQuery() override { return 0; }
    const std::string& GetName() override { return m_name; }
    u32 GetWidth() override { return m_image.width; }
    u32 GetHeight() override { return m_image.height; }
    // Bytes of the levels on the device (before upload: of the whole image).
    u32 GetMemoryUsage() override;

    // The record a loader fills; its pixels belong to the texture.
    sImageData& GetImageData() { return m_image; }
    const sImageData& GetImageData() const { return m_image; }
    bool IsCreated() const { return m_created; }
    bool IsMemoryTexture() const { return m_name == kMemoryTextureName; }
    int GetReferenceCount() const { return m_references; }

protected:
    // Called when a memory texture reaches 0, before it is destroyed.
    virtual void OnDestroy() {}
    // After a successful upload: the pixel copy is freed.
    void MarkCreated(u32 skippedLevels);
    u32 GetSkippedLevels() const { return m_skippedLevels; }
    void FreePixels();

private:
    std::string m_name;
    int m_filtration = 0;
    int m_anisotropy = 0;
    int m_reserved = 0;
    int m_clamp = 0;
    sImageData m_image;
    int m_references = 1;
    bool m_created = false;
    u32 m_skippedLevels = 0; // top DXT levels left out by the quality level
};

} // namespace quorbel::video
