#pragma once
// Multisampling as the GL driver can make it: which Direct3D 9 multisample
// types a format takes, and the type QUORBEL_MULTISAMPLE forces on devices.

#include "d3d9.h"
#include "format_info.h"

#include <cstdint>

namespace quorbel::d3d {

// The most samples a multisampled surface of the format can have here
// (0 when it cannot be multisampled). Asked of the driver once per format.
uint32_t MaxSamples(const sFormatInfo& format);

// Samples a surface of the type gets (GL rounds them up to a count it has):
// 0 for NONE, the most there are for NONMASKABLE; 0 when the format cannot
// take the type or quality (every supported type has one quality level).
uint32_t SamplesFor(D3DMULTISAMPLE_TYPE type, DWORD quality, const sFormatInfo& format);

// QUORBEL_MULTISAMPLE=<samples>: the type a device's own back buffer is made
// with whatever the caller asked, as a driver's forced antialiasing does
// (0 and 1 force none). Returns `requested` when the variable is not set or
// not a count from 0 to 16, or (with a message on standard error) when it is
// a count the back buffer format cannot take.
D3DMULTISAMPLE_TYPE ForcedMultiSampleType(D3DMULTISAMPLE_TYPE requested, const sFormatInfo& format);

} // namespace quorbel::d3d
