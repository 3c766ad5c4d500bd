#pragma once
// GLSL of the fixed-function pipeline for a key (fixed_function.h), written
// from Direct3D 9's definitions: lighting in its eye space (looking down +z),
// the texture stage cascade with its current and temporary registers, fog and
// sRGB writes. Also the fog and sRGB pieces that translated pixel programs get.

#include "fixed_function.h"

#include <string>

namespace quorbel::d3d {

std::string FixedVertexCode(const sFixedVertexKey& key);
std::string FixedPixelCode(const sFixedPixelKey& key);

// Statements that apply fog to `color` (a vec4), reading d3d_fogcolor and
// d3d_fogparams (start, end, density); empty for eFogSource::None.
std::string FogCode(eFogSource source, uint8_t tableMode, const std::string& color);
// Statements that encode `color`.rgb as sRGB.
std::string SrgbWriteCode(const std::string& color);

} // namespace quorbel::d3d
