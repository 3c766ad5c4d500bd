#pragma once

#include <string>
#include <vector>

#include "core/types.h"

namespace quorbel::tools {

// Encodes interleaved float samples (-1..1) as an Ogg Vorbis file (VBR at the
// given quality, fixed stream serial so the output is reproducible).
std::vector<u8> EncodeOggVorbis(const std::vector<f32>& samples, u32 channels, u32 sampleRate, f32 quality);

} // namespace quorbel::tools
