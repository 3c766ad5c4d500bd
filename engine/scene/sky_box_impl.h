#pragma once

#include "core/math.h"
#include "scene/sky_box.h"

namespace quorbel::scene {

// A box of six textured quads around the camera, drawn behind everything.
class cSky : public ISky
{
public:
    // Makes and fills both buffers; a sky whose buffers cannot be made draws nothing.
    cSky();
    ~cSky() override;
    cSky(const cSky&) = delete;
    cSky& operator=(const cSky&) = delete;

    void Release() override;
    u32 GetType() const override { return ENTITY_SKY; }
    sMatrix4* GetTransform() override { return &m_world; }
    void SetTransform(const f32* matrix) override;
    void SetYOffset(f32 offset) override { m_yOffset = offset; }
    // Faces outside 0..5 are ignored.
    void SetTexture(u32 face, const char* file) override;
    f32 GetYOffset() const override { return m_yOffset; }
    const char* GetTextureName(u32 face) override;
    video::ITexture2D* GetTexture(u32 face) override;

    // Centred on the camera, floor raised by the y offset; depth writes off.
    // Leaves the texture of stage 0 bound.
    void Render(const sVector3& cameraPosition);

private:
    void CreateBuffers();

    sMatrix4 m_world = sMatrix4::Identity();
    f32 m_yOffset = 0.0f;
    video::ITexture2D* m_textures[SKY_FACE_COUNT] = {};
    video::IVertexBuffer* m_vertexBuffer = nullptr;
    video::IIndexBuffer* m_indexBuffer = nullptr;
};

} // namespace quorbel::scene
