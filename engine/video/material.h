/*
 * Declares the abstract material that IRenderer::CreateMaterial returns and SetMaterial takes. The
 * renderer's ForgetResource overload for materials is called while one is destroyed. Its setters
 * mirror the renderer's own render-state calls such as SetBlendMode, SetAlphaTest and SetCullMode,
 * with the same parameter types.
 */
#pragma once

#include <string>

#include "core/color.h"
#include "video/renderer_types.h"

namespace quorbel::video {

class ITexture;

// Selects which lighting colour the three SetMaterialColor overloads write; they take the same
// RGBA value as an array, as four floats or as an sColor.
enum eMaterialColor : s32
{
    MATERIAL_DIFFUSE = 0,
    MATERIAL_AMBIENT = 1,
    MATERIAL_SPECULAR = 2,
    MATERIAL_EMISSIVE = 3,
};

// Lighting colours, up to four textures and the blend, depth, cull and
// alpha-test state of one mesh subset.
class IMaterial
{
public:
    virtual ~IMaterial() = default;
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual void SetMaterialColor(eMaterialColor which, const float rgba[4]) = 0;
    virtual void SetMaterialColor(eMaterialColor which, float r, float g, float b, float a) = 0;
    virtual void SetMaterialColor(eMaterialColor which, const sColor& color) = 0;
    virtual void SetShininess(float shininess) = 0;
    // stage names the texture unit that each per-texture setter affects.
    virtual void SetTexture(ITexture* texture, int stage) = 0;
    virtual void SetTextureAnisotropy(int value, int stage) = 0;
    virtual void SetTextureClamp(int value, int stage) = 0;
    virtual void SetTextureFiltration(int value, int stage) = 0;
    virtual void SetDepthWrite(bool enable) = 0;
    virtual void SetBlendMode(eBlendFactor src, eBlendFactor dst) = 0;
    virtual void SetAlphaTest(eCompareFunc func, float ref) = 0;
    virtual void SetCullMode(eCullMode mode) = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual const std::string& GetName() = 0;
    virtual void Bind() = 0;
    virtual void Unbind() = 0;
};

} // namespace quorbel::video
