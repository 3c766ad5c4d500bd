/*
 * Works out which multisample counts a format can have on this GL driver and maps Direct3D 9
 * multisample types, and the QUORBEL_MULTISAMPLE override, onto them. MaxSamples asks the driver
 * once per internal format; SamplesFor turns a type and quality into a count through it;
 * ForcedMultiSampleType checks a forced count with SamplesFor before it replaces the caller's
 * type.
 */
#include "multisample.h"

#include "gl_context.h"

#include "platform/windows/win_environment.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace quorbel::d3d {

uint32_t MaxSamples(const sFormatInfo& format)
{
    // Keyed by GL internal format; zero answers are stored too, so a renderable format that cannot
    // be multisampled is also asked only once.
    static std::map<GLenum, uint32_t> known;
    if (format.kind == eFormatKind::Compressed || !format.renderable)
        return 0;
    const auto found = known.find(format.internalFormat);
    if (found != known.end())
        return found->second;
    uint32_t samples = 0;
    cGLContext::Probe([&] {
        GLint limit = 0, count = 0;
        glGetIntegerv(format.kind == eFormatKind::Depth ? GL_MAX_DEPTH_TEXTURE_SAMPLES : GL_MAX_COLOR_TEXTURE_SAMPLES,
                      &limit);
        glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, format.internalFormat, GL_NUM_SAMPLE_COUNTS, 1, &count);
        GLint most = 0;
        if (count > 0)
        {
            std::vector<GLint> counts(static_cast<size_t>(count));
            glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, format.internalFormat, GL_SAMPLES, count, counts.data());
            most = *std::max_element(counts.begin(), counts.end());
        }
        // The smaller of the driver's overall limit and the largest count the format lists: limit
        // 8 with counts {8, 4, 2} gives 8, and a format listing no counts gives 0.
        samples = static_cast<uint32_t>(std::max(0, std::min(limit, most)));
    });
    // One sample is no multisampling.
    if (samples < 2)
        samples = 0;
    known[format.internalFormat] = samples;
    return samples;
}

uint32_t SamplesFor(D3DMULTISAMPLE_TYPE type, DWORD quality, const sFormatInfo& format)
{
    if (type == D3DMULTISAMPLE_NONE || quality != 0)
        return 0;
    const uint32_t most = MaxSamples(format);
    if (type == D3DMULTISAMPLE_NONMASKABLE)
        return most;
    const uint32_t asked = static_cast<uint32_t>(type);
    // A type's value is its count, so D3DMULTISAMPLE_4_SAMPLES asks for 4: with most 8 that gives
    // 4, with most 2 it gives 0.
    return asked >= 2 && asked <= 16 && asked <= most ? asked : 0;
}

D3DMULTISAMPLE_TYPE ForcedMultiSampleType(D3DMULTISAMPLE_TYPE requested, const sFormatInfo& format)
{
    // Unset, the default -1 keeps the caller's type; the number is truncated to int, so 4.7 means
    // 4.
    const int samples = static_cast<int>(winsub::EnvironmentNumber("QUORBEL_MULTISAMPLE", -1.0));
    if (samples < 0)
        return requested;
    if (samples < 2)
        return D3DMULTISAMPLE_NONE;
    const auto type = static_cast<D3DMULTISAMPLE_TYPE>(samples);
    if (SamplesFor(type, 0, format) == 0)
    {
        std::fprintf(stderr, "Direct3D 9: QUORBEL_MULTISAMPLE=%d is not a sample count this device can make "
                             "(at most %u), ignored\n", samples, MaxSamples(format));
        return requested;
    }
    return type;
}

} // namespace quorbel::d3d
