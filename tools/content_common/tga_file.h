#pragma once

#include <string>
#include <vector>

#include "content_common/image.h"

namespace quorbel::tools {

// An uncompressed true-colour TGA (24 or 32 bits) with the usual bottom-left
// origin: the file's first row is the picture's bottom row.
std::vector<u8> EncodeTga(const cImage& image, s32 channels);
void WriteTga(const std::string& path, const cImage& image, s32 channels);

} // namespace quorbel::tools
