/*
 * Lens flare entity: up to ten textured 2D quads spaced along the screen line from the light to
 * the screen centre and faded by occlusion. Render finds the light's world position, either fixed
 * or relative to the camera when bound. It measures the light's visible share with the occlusion
 * query when the device made one, projects the light, and then DrawFlares draws the quads in a
 * temporary screen-space setup. The object owns its textures and the query and frees them in the
 * destructor, which Release reaches by deleting the object.
 */
#include "scene/lens_flare_impl.h"

#include <cmath>
#include <cstring>

#include "core/engine.h"
#include "core/exception.h"
#include "core/log.h"
#include "scene/entity_texture.h"
#include "video/camera.h"
#include "video/occlusion_query.h"
#include "video/renderer.h"

namespace quorbel::scene {

namespace {

// Distance from the eye at which a camera-bound light is placed.
constexpr f32 kCameraLightDistance = 100.0f;
// Flare 7 lands on the screen centre.
constexpr f32 kStepsToCentre = 7.0f;

constexpr sColor kBoxColor(u8{255}, u8{255}, u8{255}, u8{255});

} // namespace

cLensFlare::cLensFlare()
{
    // Without a renderer the query stays null, and Render returns early anyway.
    if (!g_pRenderer)
        return;
    // Null on a device without occlusion queries: the flare is then drawn
    // without them (the renderer logs why).
    m_query = g_pRenderer->CreateOcclusionQuery();
}

cLensFlare::~cLensFlare()
{
    for (sFlare& flare : m_flares)
        ReleaseEntityTexture(flare.texture);
    if (m_query)
        m_query->Release();
}

void cLensFlare::Release()
{
    // The object must not be used after this call.
    delete this;
}

void cLensFlare::SetTransform(const f32* matrix)
{
    if (matrix)
        std::memcpy(m_world.m, matrix, sizeof(m_world.m));
}

void cLensFlare::SetFlareTexture(u32 index, const char* file)
{
    if (index < kLensFlareElements)
        LoadEntityTexture(m_flares[index].texture, file);
}

void cLensFlare::SetFlareSize(u32 index, const sVector2& size)
{
    if (index < kLensFlareElements)
        m_flares[index].size = size;
}

const char* cLensFlare::GetFlareTextureName(u32 index)
{
    return index < kLensFlareElements ? EntityTextureName(m_flares[index].texture) : "";
}

const sVector2& cLensFlare::GetFlareSize(u32 index)
{
    // A static zero size gives out-of-range indices a reference that stays valid.
    static const sVector2 kNoSize;
    return index < kLensFlareElements ? m_flares[index].size : kNoSize;
}

video::ITexture2D* cLensFlare::GetFlareTexture(u32 index)
{
    return index < kLensFlareElements ? m_flares[index].texture : nullptr;
}

bool cLensFlare::LightPosition(ICamera* camera, sVector3& light) const
{
    light = {m_world.m[12], m_world.m[13], m_world.m[14]};
    // Unbound, or with no camera, the translation is used as the light's world position.
    if (!camera || !m_boundToCamera)
        return true;
    // The translation is a direction from the camera.
    if (light.x == 0.0f && light.y == 0.0f && light.z == 0.0f)
        return false;
    sVector3 direction;
    Normalize(direction, light);
    const auto* viewer = dynamic_cast<const cCamera*>(camera);
    const sVector3 eye = viewer ? viewer->position : sVector3{};
    // A bound translation of (0, 0, 5) puts the light at the eye plus (0, 0, 100); a camera that
    // is not a cCamera counts as standing at the origin.
    light = direction * kCameraLightDistance + eye;
    return true;
}

f32 cLensFlare::Visibility(const sVector3& light)
{
    video::IRenderer* renderer = g_pRenderer;
    const sAABB box{light - sVector3{1, 1, 1}, light + sVector3{1, 1, 1}};

    // First pass: the depth test always passes and nothing is written, so the result is every
    // pixel the box covers.
    m_query->Begin();
    renderer->SetDepthWrite(false);
    renderer->SetColorWrite(false);
    renderer->SetDepthFunc(video::CMP_ALWAYS);
    renderer->RenderSolidBox(&box, kBoxColor);
    renderer->SetDepthFunc(video::CMP_LEQUAL);
    m_query->End();
    const f32 total = static_cast<f32>(m_query->GetResult());

    // Second pass, with the normal depth test, counts only the pixels in front of the scene; 10 of
    // 40 gives 0.25.
    m_query->Begin();
    renderer->RenderSolidBox(&box, kBoxColor);
    m_query->End();
    renderer->SetColorWrite(true);
    renderer->SetDepthWrite(true);
    const f32 visible = static_cast<f32>(m_query->GetResult());

    // A box covering no pixel, such as one off screen, gives -1, which Render takes as nothing to
    // draw.
    if (total <= 0.0f)
        return -1.0f;
    return visible < total ? visible / total : 1.0f;
}

void cLensFlare::Render(ICamera* camera)
{
    video::IRenderer* renderer = g_pRenderer;
    sVector3 light;
    if (!renderer || !g_pEngine || !LightPosition(camera, light))
        return;
    f32 intensity = 1.0f;
    if (m_query)
        intensity = Visibility(light);
    if (intensity < 0.0f)
        return;
    sVector3 screen;
    renderer->Project(screen, light);
    // With a query, a light covering no pixel was already turned away; without one, only a
    // projected depth within 0..1 lets it through.
    if (!m_query && !(screen.z >= 0.0f && screen.z <= 1.0f))
        return;
    DrawFlares(screen, intensity);
}

void cLensFlare::DrawFlares(const sVector3& screen, f32 intensity)
{
    video::IRenderer* renderer = g_pRenderer;
    const sVector3 centre{static_cast<f32>(g_pEngine->GetWidth()) * 0.5f,
                          static_cast<f32>(g_pEngine->GetHeight()) * 0.5f, 0.0f};
    const sVector3 toCentre = centre - screen;
    // Element i sits i steps from the light toward the centre: a light at (100, 100) on an 800 x
    // 600 screen gives a line of about 360.6 pixels and steps of about 51.5, with element 7 at the
    // centre and elements 8 and 9 beyond it.
    const f32 step = std::sqrt(Dot(toCentre, toCentre)) / kStepsToCentre;
    sVector3 direction;
    Normalize(direction, toCentre);

    // The three matrices are pushed here and popped in reverse order at the end, with identity
    // world and view for drawing in screen space.
    renderer->PushTransform(video::MATRIX_PROJECTION);
    renderer->PushTransform(video::MATRIX_WORLD);
    renderer->PushTransform(video::MATRIX_VIEW);
    renderer->SetProjection(0, 0, 0, 0.01, 1000.0, -1.0, -1.0);
    renderer->SetTransform(video::MATRIX_WORLD, sMatrix4::Identity(), false);
    renderer->SetTransform(video::MATRIX_VIEW, sMatrix4::Identity(), false);
    // Additive blending brightens what lies behind, and the grey colour scales each quad by the
    // intensity.
    renderer->SetBlendMode(video::BLEND_SRC_ALPHA, video::BLEND_ONE);
    renderer->SetDepthWrite(false);

    const sColor color(intensity, intensity, intensity, 1.0f);
    const f32 uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (u32 i = 0; i < kLensFlareElements; ++i) {
        video::ITexture2D* texture = m_flares[i].texture;
        if (!texture)
            continue;
        const f32 x = screen.x + direction.x * static_cast<f32>(i) * step;
        const f32 y = screen.y + direction.y * static_cast<f32>(i) * step;
        // Texture width and height serve as half extents, so each quad is twice the texture's
        // pixel size.
        const f32 halfWidth = static_cast<f32>(texture->GetWidth());
        const f32 halfHeight = static_cast<f32>(texture->GetHeight());
        const f32 rect[4] = {x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
        renderer->SetTexture(texture, 0);
        renderer->RenderRect2D(nullptr, rect, uv, color);
    }

    renderer->SetTexture(nullptr, 0);
    renderer->SetDepthWrite(true);
    // Leaves blending off and depth writes on.
    renderer->SetBlendMode(video::BLEND_NONE, video::BLEND_NONE);
    renderer->PopTransform(video::MATRIX_VIEW);
    renderer->PopTransform(video::MATRIX_WORLD);
    renderer->PopTransform(video::MATRIX_PROJECTION);
}

ILensFlare* NewLensFlare()
{
    // The caller owns the result and frees it through Release.
    return new cLensFlare();
}

} // namespace quorbel::scene
