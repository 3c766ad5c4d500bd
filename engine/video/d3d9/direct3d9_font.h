#pragma once

#include <d3d9.h>

#include "video/common_font.h"

namespace quorbel::video {

// A bitmap font drawn as one textured quad per glyph from memory.
class cDirect3D9Font final : public cCommonFont
{
public:
    cDirect3D9Font(const std::string& name, IRenderer* renderer, IDirect3DDevice9* device);

    void RenderGlyph(char code, float x, float y) override;

private:
    IDirect3DDevice9* m_device;
};

} // namespace quorbel::video
