/*
 * Packs bytes in one pass: a histogram picks the marker (ties go to the lowest byte value), then
 * each maximal run of equal bytes is copied literally or written as a six-byte marker record.
 */
#include "content_common/run_length.h"

#include <algorithm>
#include <array>

namespace quorbel::tools {

namespace {

constexpr size_t kPackedRunBytes = 6;

void PutRun(std::vector<u8>& out, u8 marker, u32 count, u8 value)
{
    out.push_back(marker);
    for (s32 i = 0; i < 4; ++i)
        out.push_back(static_cast<u8>(count >> (8 * i)));
    out.push_back(value);
}

} // namespace

sRunLengthData RunLengthPack(const std::vector<u8>& data)
{
    std::array<size_t, 256> counts{};
    for (u8 byte : data)
        ++counts[byte];
    sRunLengthData result;
    result.marker = static_cast<u8>(std::min_element(counts.begin(), counts.end()) - counts.begin());

    for (size_t i = 0; i < data.size();) {
        size_t run = 1;
        while (i + run < data.size() && data[i + run] == data[i] && run < 0xFFFFFFFFu)
            ++run;
        // A record costs six bytes, so only longer runs gain; a marker byte is packed even alone,
        // otherwise it would be read as the start of a record.
        if (run > kPackedRunBytes || data[i] == result.marker)
            PutRun(result.packed, result.marker, static_cast<u32>(run), data[i]);
        else
            result.packed.insert(result.packed.end(), run, data[i]);
        i += run;
    }
    return result;
}

} // namespace quorbel::tools
