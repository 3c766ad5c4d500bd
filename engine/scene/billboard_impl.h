/*
 * Declares the billboard entity: its matrix, size and texture live in plain fields that the
 * getters read directly, and the texture is held as one owned reference.
 */
#pragma once

#include "core/math.h"
#include "scene/billboard.h"

namespace quorbel::scene {

// One camera-facing quad; the pipelines draw it at the matrix's translation.
class cBillboard : public IBillboard
{
public:
    cBillboard() = default;
    ~cBillboard() override;
    // Copying is deleted because both copies would release the same texture reference in their
    // destructors.
    cBillboard(const cBillboard&) = delete;
    cBillboard& operator=(const cBillboard&) = delete;

    void Release() override;
    u32 GetType() const override { return ENTITY_BILLBOARD; }
    sMatrix4* GetTransform() override { return &m_world; }
    void SetTransform(const f32* matrix) override;
    // An empty name leaves the billboard without texture.
    void SetTexture(const char* file) override;
    void SetWidth(f32 width) override { m_width = width; }
    void SetHeight(f32 height) override { m_height = height; }
    f32 GetWidth() const override { return m_width; }
    f32 GetHeight() const override { return m_height; }
    const char* GetTextureName() override;
    video::ITexture2D* GetTexture() override { return m_texture; }

private:
    // Owned reference, released by the destructor and before each SetTexture load.
    video::ITexture2D* m_texture = nullptr;
    sMatrix4 m_world = sMatrix4::Identity();
    f32 m_width = 0.0f;
    f32 m_height = 0.0f;
};

} // namespace quorbel::scene
