/*
 * Mirrors the base material's colours into a D3DMATERIAL9. On Bind it sets that material with
 * lighting on, while textures and render states go through the renderer. Unbind puts those states
 * back to fixed defaults.
 */
#include "video/d3d9/direct3d9_material.h"

#include <algorithm>

#include "video/common_renderer.h"

namespace quorbel::video {

namespace {

D3DCOLORVALUE ToColorValue(const float* rgba)
{
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

} // namespace

cDirect3D9Material::cDirect3D9Material(IDirect3DDevice9* device, cCommonRenderer* renderer)
    : m_device(device), m_renderer(renderer)
{
    // Fills the device material from the base colours at once, so Bind works before any colour
    // change.
    OnColorsChanged();
}

cDirect3D9Material::~cDirect3D9Material()
{
    if (m_renderer)
        m_renderer->ForgetResource(this);
}

void cDirect3D9Material::OnColorsChanged()
{
    // Each colour is read as four floats in r, g, b, a order, and shininess becomes the specular
    // power.
    m_material.Diffuse = ToColorValue(GetMaterialColor(MATERIAL_DIFFUSE));
    m_material.Ambient = ToColorValue(GetMaterialColor(MATERIAL_AMBIENT));
    m_material.Specular = ToColorValue(GetMaterialColor(MATERIAL_SPECULAR));
    m_material.Emissive = ToColorValue(GetMaterialColor(MATERIAL_EMISSIVE));
    m_material.Power = GetShininess();
}

int cDirect3D9Material::BoundStages() const
{
    // Stages are limited both by the renderer's texture units and by kMaterialStages, and there
    // are none without a renderer.
    return m_renderer ? std::clamp(m_renderer->GetMaxTextureUnits(), 0, kMaterialStages) : 0;
}

void cDirect3D9Material::Bind()
{
    if (!m_device || !m_renderer)
        return;
    m_device->SetRenderState(D3DRS_LIGHTING, TRUE);
    m_device->SetMaterial(&m_material);
    for (int stage = 0; stage < BoundStages(); ++stage)
        m_renderer->SetTexture(GetStage(stage).texture, stage);
    m_renderer->SetBlendMode(GetSrcBlend(), GetDstBlend());
    m_renderer->SetDepthWrite(GetDepthWrite());
    m_renderer->SetCullMode(GetCullMode());
    m_renderer->SetAlphaTest(GetAlphaFunc(), GetAlphaRef());
}

void cDirect3D9Material::Unbind()
{
    if (!m_device || !m_renderer)
        return;
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    for (int stage = 0; stage < BoundStages(); ++stage)
        m_renderer->SetTexture(nullptr, stage);
    // Defaults: no blending, clockwise culling, depth writes on and no alpha test.
    m_renderer->SetBlendMode(BLEND_NONE, BLEND_NONE);
    m_renderer->SetCullMode(CULL_CW);
    m_renderer->SetDepthWrite(true);
    m_renderer->SetAlphaTest(CMP_OFF, 0.0f);
}

} // namespace quorbel::video
