/*
 * Implements the reference-counted material. Colour setters check the slot and pass their values
 * to the four-float form, which stores the RGBA row and calls the OnColorsChanged hook. Stage
 * setters record a value per stage and push it to that stage's texture when one is set. Blend and
 * alpha-test setters store their arguments without checks.
 */
#include "video/common_material.h"

#include "core/log.h"
#include "video/texture.h"

namespace quorbel::video {

cCommonMaterial::cCommonMaterial() = default;

void cCommonMaterial::Release()
{
    // The count starts at 1, so the first Release of a fresh material deletes it, and the pointer
    // must not be used after the last Release.
    if (--m_references > 0)
        return;
    delete this;
}

void cCommonMaterial::SetMaterialColor(eMaterialColor which, const float rgba[4])
{
    // A null array logs one line and leaves every colour as it was.
    if (!rgba) {
        LogError("cCommonMaterial::SetMaterialColor : color not set, NULL-pointer\n");
        return;
    }
    SetMaterialColor(which, rgba[0], rgba[1], rgba[2], rgba[3]);
}

void cCommonMaterial::SetMaterialColor(eMaterialColor which, float r, float g, float b, float a)
{
    // A slot outside 0..3 is ignored, and no log line is written.
    if (!IsValidColor(which))
        return;
    float* color = m_colors[which];
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
    OnColorsChanged();
}

void cCommonMaterial::SetMaterialColor(eMaterialColor which, const sColor& color)
{
    // Bytes map to the range 0..1: 255 gives 1.0 and 51 gives 0.2.
    SetMaterialColor(which, color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

void cCommonMaterial::SetShininess(float shininess)
{
    m_shininess = shininess;
    OnColorsChanged();
}

void cCommonMaterial::SetTexture(ITexture* texture, int stage)
{
    if (!IsValidStage(stage)) {
        LogError("cCommonMaterial::SetTexture : invalid stage index %d\n", stage);
        return;
    }
    // Only the pointer is stored; the filtration, anisotropy and clamp recorded earlier for this
    // stage are not pushed to the new texture here.
    m_stages[stage].texture = texture;
}

void cCommonMaterial::SetTextureAnisotropy(int value, int stage)
{
    if (!IsValidStage(stage)) {
        LogError("cCommonMaterial::SetTextureAnisotropy : invalid texture index( %d )\n", stage);
        return;
    }
    m_stages[stage].anisotropy = value;
    if (m_stages[stage].texture)
        m_stages[stage].texture->SetAnisotropy(value);
}

void cCommonMaterial::SetTextureClamp(int value, int stage)
{
    if (!IsValidStage(stage)) {
        LogError("cCommonMaterial::SetTextureClamp : invalid texture index( %d )\n", stage);
        return;
    }
    m_stages[stage].clamp = value;
    if (m_stages[stage].texture)
        m_stages[stage].texture->SetClamp(value);
}

void cCommonMaterial::SetTextureFiltration(int value, int stage)
{
    if (!IsValidStage(stage)) {
        LogError("cCommonMaterial::SetTextureFiltration : invalid texture index( %d )\n", stage);
        return;
    }
    m_stages[stage].filtration = value;
    if (m_stages[stage].texture)
        m_stages[stage].texture->SetFiltration(value);
}

void cCommonMaterial::SetBlendMode(eBlendFactor src, eBlendFactor dst)
{
    m_srcBlend = src;
    m_dstBlend = dst;
}

void cCommonMaterial::SetAlphaTest(eCompareFunc func, float ref)
{
    m_alphaFunc = func;
    m_alphaRef = ref;
}

} // namespace quorbel::video
