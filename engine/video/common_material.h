/*
 * Declares the reference-counted material: one RGBA row per colour slot, a shininess, four texture
 * stages, and the blend, alpha-test, cull and depth-write states, each with a getter for the
 * renderer side. Setters check the slot or stage index. The getters index without checks, so
 * callers must pass values from 0 to 3.
 */
#pragma once

#include <string>

#include "video/material.h"

namespace quorbel::video {

// This is the size of m_stages and the bound that IsValidStage checks, so stages run from 0 to 3.
constexpr int kMaterialStages = 4;

// One texture stage of a material; the texture is not reference counted.
struct sMaterialStage
{
    ITexture* texture = nullptr;
    // These hold the last values given to the SetTexture* setters, and are kept even when the
    // stage had no texture at that time.
    int filtration = 0;
    int anisotropy = 0;
    int clamp = 0;
};

// The colours, stages and render states of a material. Created with one
// reference, destroyed at 0.
class cCommonMaterial : public IMaterial
{
public:
    cCommonMaterial();
    ~cCommonMaterial() override = default;
    cCommonMaterial(const cCommonMaterial&) = delete;
    cCommonMaterial& operator=(const cCommonMaterial&) = delete;

    void Release() override;
    void AddRef() override { ++m_references; }
    void SetMaterialColor(eMaterialColor which, const float rgba[4]) override;
    void SetMaterialColor(eMaterialColor which, float r, float g, float b, float a) override;
    void SetMaterialColor(eMaterialColor which, const sColor& color) override;
    void SetShininess(float shininess) override;
    void SetTexture(ITexture* texture, int stage) override;
    void SetTextureAnisotropy(int value, int stage) override;
    void SetTextureClamp(int value, int stage) override;
    void SetTextureFiltration(int value, int stage) override;
    void SetDepthWrite(bool enable) override { m_depthWrite = enable; }
    void SetBlendMode(eBlendFactor src, eBlendFactor dst) override;
    void SetAlphaTest(eCompareFunc func, float ref) override;
    void SetCullMode(eCullMode mode) override { m_cullMode = mode; }
    void SetName(const std::string& name) override { m_name = name; }
    const std::string& GetName() override { return m_name; }

    const float* GetMaterialColor(eMaterialColor which) const { return m_colors[which]; }
    float GetShininess() const { return m_shininess; }
    const sMaterialStage& GetStage(int stage) const { return m_stages[stage]; }
    eBlendFactor GetSrcBlend() const { return m_srcBlend; }
    eBlendFactor GetDstBlend() const { return m_dstBlend; }
    eCompareFunc GetAlphaFunc() const { return m_alphaFunc; }
    float GetAlphaRef() const { return m_alphaRef; }
    eCullMode GetCullMode() const { return m_cullMode; }
    bool GetDepthWrite() const { return m_depthWrite; }
    int GetReferenceCount() const { return m_references; }

protected:
    // Called after a colour or the shininess changed.
    virtual void OnColorsChanged() {}

private:
    // The range 0..3 matches the four rows of m_colors.
    static bool IsValidColor(eMaterialColor which) { return which >= 0 && which < 4; }
    static bool IsValidStage(int stage) { return stage >= 0 && stage < kMaterialStages; }

    std::string m_name;
    // There is one row per eMaterialColor value: row 0 starts at 0.8 grey, row 1 at 0.2, and rows
    // 2 and 3 at black, all with alpha 1.
    float m_colors[4][4] = {
        {0.8f, 0.8f, 0.8f, 1.0f},
        {0.2f, 0.2f, 0.2f, 1.0f},
        {0.0f, 0.0f, 0.0f, 1.0f},
        {0.0f, 0.0f, 0.0f, 1.0f},
    };
    float m_shininess = 0.0f;
    sMaterialStage m_stages[kMaterialStages];
    // SetBlendMode and SetAlphaTest store any value they are given, with no range check.
    eBlendFactor m_srcBlend = BLEND_NONE;
    eBlendFactor m_dstBlend = BLEND_NONE;
    eCompareFunc m_alphaFunc = CMP_OFF;
    float m_alphaRef = 0.0f;
    eCullMode m_cullMode = CULL_CW;
    bool m_depthWrite = true;
    // The creator holds the first reference, and Release deletes the material when the count
    // reaches 0.
    int m_references = 1;
};

} // namespace quorbel::video
