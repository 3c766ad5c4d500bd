/*
 * Declares the abstract render target that IRenderer::CreateRenderTarget returns and
 * SetRenderTarget binds, exposing its colour and depth textures, its size and its own clear
 * colour.
 */
#pragma once

#include "core/color.h"

namespace quorbel::video {

class ITexture2D;

// Redirects drawing into a texture while bound.
class IRenderTarget
{
public:
    virtual ~IRenderTarget() = default;
    virtual void Release() = 0;
    virtual void SetClearColor(const sColor& color) = 0;
    virtual ITexture2D* GetTexture() = 0;
    virtual ITexture2D* GetDepthTexture() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual const sColor& GetClearColor() = 0;
    virtual void Bind() = 0;
    virtual void Unbind() = 0;
};

} // namespace quorbel::video
