/*
 * Declares the interface of a bitmap font: reference counting through AddRef and Release, queries
 * for name, height, colour and blend factors, text measurement, and printing at 2D screen or 3D
 * positions. The Printf forms take printf-style arguments.
 */
#pragma once

#include <string>

#include "core/color.h"
#include "video/renderer_types.h"

namespace quorbel::video {

// A bitmap font that prints in screen space (origin at the bottom-left).
class IFont
{
public:
    virtual ~IFont() = default;
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual const std::string& GetName() = 0;
    virtual u32 GetHeight() = 0;
    virtual const sColor& GetColor() = 0;
    virtual eBlendFactor GetSrcBlend() = 0;
    virtual eBlendFactor GetDstBlend() = 0;
    virtual float GetTextWidth(const std::string& text) = 0;
    virtual void GetTextRect(float out[4], const std::string& text) = 0;
    virtual void Reserved(int) = 0;
    virtual void SetColor(float r, float g, float b, float a) = 0;
    virtual void SetColor(const sColor& color) = 0;
    virtual void SetBlendMode(eBlendFactor src, eBlendFactor dst) = 0;
    virtual void Print3D(float x, float y, float z, const char* text) = 0;
    virtual void Print(float x, float y, const char* text) = 0;
    virtual void Printf3D(float x, float y, float z, const char* format, ...) = 0;
    virtual void Printf(float x, float y, const char* format, ...) = 0;
};

} // namespace quorbel::video
