#pragma once

#include <vector>

#include "core/types.h"

namespace quorbel::tools {

// Run-length packed bytes: the marker byte is followed by a u32 count
// (little-endian) and a value and stands for count copies of the value; any
// other byte stands for itself.
struct sRunLengthData {
    u8 marker = 0;
    std::vector<u8> packed;
};

// Picks the least frequent byte as marker; runs shorter than a packed run are
// kept literal, and bytes equal to the marker always go into a run.
sRunLengthData RunLengthPack(const std::vector<u8>& data);

} // namespace quorbel::tools
