#pragma once

#include <string>
#include <vector>

#include "core/types.h"

namespace quorbel::tools {

// A canonical 44-byte-header PCM WAV file of 16-bit samples (interleaved).
std::vector<u8> EncodeWave(const std::vector<s16>& samples, u32 channels, u32 sampleRate);
void WriteWave(const std::string& path, const std::vector<s16>& samples, u32 channels, u32 sampleRate);

} // namespace quorbel::tools
