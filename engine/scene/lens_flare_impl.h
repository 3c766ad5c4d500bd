#pragma once

#include "core/math.h"
#include "scene/lens_flare.h"

namespace quorbel::scene {

// Flares on the line from the light's screen position through the screen
// centre, dimmed by how much of a small box around the light is visible.
class cLensFlare : public ILensFlare
{
public:
    // A device without occlusion queries gives a flare drawn at full
    // strength whenever the light is in front of the camera.
    cLensFlare();
    ~cLensFlare() override;
    cLensFlare(const cLensFlare&) = delete;
    cLensFlare& operator=(const cLensFlare&) = delete;

    void Release() override;
    u32 GetType() const override { return ENTITY_LENS_FLARE; }
    sMatrix4* GetTransform() override { return &m_world; }
    void SetTransform(const f32* matrix) override;
    // Indices outside 0..9 are ignored (getters give empty values).
    void SetFlareTexture(u32 index, const char* file) override;
    void SetFlareSize(u32 index, const sVector2& size) override;
    void SetBoundToCamera(bool bound) override { m_boundToCamera = bound; }
    const char* GetFlareTextureName(u32 index) override;
    const sVector2& GetFlareSize(u32 index) override;
    video::ITexture2D* GetFlareTexture(u32 index) override;
    bool IsBoundToCamera() const override { return m_boundToCamera; }
    void Render(ICamera* camera) override;

private:
    struct sFlare
    {
        video::ITexture2D* texture = nullptr;
        sVector2 size;
    };

    // False when there is no light to draw.
    bool LightPosition(ICamera* camera, sVector3& light) const;
    // Visible share of the light's box, from 0 to 1; negative when the
    // box covers no pixel at all.
    f32 Visibility(const sVector3& light);
    void DrawFlares(const sVector3& screen, f32 intensity);

    sFlare m_flares[kLensFlareElements];
    sMatrix4 m_world = sMatrix4::Identity();
    video::IOcclusionQuery* m_query = nullptr;
    bool m_boundToCamera = false;
};

} // namespace quorbel::scene
