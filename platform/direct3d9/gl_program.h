#pragma once
// Links a vertex side and a pixel side into one GL program. Either side is a
// translated program (shader_blob.h) or generated fixed-function code
// (fixed_function_code.h); with neither, GL's own fixed-function processing
// does that side (only tests do that). Around a translated program the linker
// adds what Direct3D 9 does outside programs:
// - the vertex side ends in `d3d_posfixup`: gl_Position.y *= posfixup.z, then
//   gl_Position.xy += posfixup.xy * gl_Position.w (y-flip and half pixel);
//   it writes gl_ClipDistance[0..5] = dot(clip-space position, d3d_clipplanes[i])
//   (enable GL_CLIP_DISTANCEi for the planes in use), clamps the colour
//   outputs, writes its FOG output (0 when it has none) to gl_FogFragCoord,
//   and for fixed-function pixel processing feeds gl_FrontColor,
//   gl_FrontSecondaryColor and gl_TexCoord[i];
// - the pixel side reads the fixed-function vertex outputs (gl_Color,
//   gl_SecondaryColor, gl_TexCoord[i]) when there is no vertex program; an
//   input the vertex program does not write, or writes with fewer
//   components, is filled with 0 (w = 1);
// - fog and sRGB encoding (variant) are applied after the pixel program; the
//   alpha test (variant) is applied to its output.
// The programs need the compatibility profile (GL 4.5 compat context).

#include "fixed_function.h"
#include "shader_blob.h"
#include "shader_constants.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace quorbel::d3d {

// Generated fixed-function code for one side; ids are unique in the process.
struct sFixedCode
{
    uint64_t id = 0;
    std::string glsl;
};

// A fresh id for generated code (apart from every translated program's id).
uint64_t NewFixedCodeId();

struct sProgramVariant
{
    // Fog after a pixel program (fixed-function pixels bring their own).
    eFogSource fogSource = eFogSource::None;
    uint8_t fogMode = 0; // table formula, D3DFOGMODE
    // D3DCMPFUNC of the alpha test applied to the pixel program's output:
    // 0 or 8 (ALWAYS) = off; 1 NEVER .. 7 GREATEREQUAL.
    uint32_t alphaFunc = 0;
    // The pixel program's colour is encoded as sRGB (SRGBWRITEENABLE).
    bool srgbWrite = false;

    bool operator<(const sProgramVariant& o) const
    {
        return std::tie(fogSource, fogMode, alphaFunc, srgbWrite) <
               std::tie(o.fogSource, o.fogMode, o.alphaFunc, o.srgbWrite);
    }
};

// Uniforms the device feeds (location -1 when the program lacks it):
//   d3d_posfixup   vec4  (xy offset in clip units, z y-scale, w unused)
//   d3d_clipplanes vec4[6] clip-space planes (vertex program only)
//   d3d_alpharef   float reference in 0..1 (ALPHAREF / 255)
// and those of fixed_function.h (fog, and the generated code's).
struct sProgramUniforms
{
    GLint vertexConstants = -1;
    GLint pixelConstants = -1;
    GLint posFixup = -1;
    GLint clipPlanes = -1;
    GLint alphaRef = -1;
};

// What the device last uploaded into a program: generations of its state.
struct sProgramSent
{
    uint64_t uniforms = 0;
    uint64_t fixed[kFixedGroups] = {};
};

class cGLProgram
{
public:
    // Compiles and links; needs the GL context current. vertex and/or pixel
    // may be null. Returns null and sets error on failure.
    static std::unique_ptr<cGLProgram> Link(const sShaderBlob* vertex, const sShaderBlob* pixel,
                                            const sProgramVariant& variant, std::string& error,
                                            const sFixedCode* fixedVertex = nullptr,
                                            const sFixedCode* fixedPixel = nullptr);
    ~cGLProgram();
    cGLProgram(const cGLProgram&) = delete;
    cGLProgram& operator=(const cGLProgram&) = delete;

    GLuint Id() const { return m_program; }
    const sProgramUniforms& Uniforms() const { return m_uniforms; }
    const sFixedUniforms& FixedUniforms() const { return m_fixedUniforms; }
    sProgramSent& Sent() { return m_sent; }
    // The vertex program sets the point size (PSIZE): GL_PROGRAM_POINT_SIZE
    // must be on while it draws.
    bool WritesPointSize() const { return m_writesPointSize; }

    // Uploads the device's constant registers that changed since the last
    // upload into this program, and the sampler stages of its programs when
    // they changed (glProgramUniform: the program need not be in use). Any
    // argument may be null.
    void UploadConstants(const cConstantRegisters* vertex, const cConstantRegisters* pixel);
    void UploadSamplers(const cShaderSamplers* vertex, const cShaderSamplers* pixel);

    // Draws one small triangle with the program into a private 4x4 target so
    // that the driver compiles its code now, not at the first real draw.
    // Restores the framebuffer, program, viewport and vertex array bindings.
    void WarmUp();

private:
    cGLProgram() = default;

    struct sUploaded
    {
        const void* source = nullptr;
        uint64_t generation = 0;
    };
    void Upload(GLint location, uint32_t registers, const cConstantRegisters* source, sUploaded& uploaded);
    void Upload(const std::vector<GLint>& locations, const cShaderSamplers* source, sUploaded& uploaded);

    GLuint m_program = 0;
    bool m_writesPointSize = false;
    sProgramUniforms m_uniforms;
    sFixedUniforms m_fixedUniforms;
    sProgramSent m_sent;
    std::vector<GLint> m_vertexSamplers; // location per vertex blob sampler
    std::vector<GLint> m_pixelSamplers;  // location per pixel blob sampler
    uint32_t m_vertexRegisters = 0; // constant array sizes
    uint32_t m_pixelRegisters = 0;
    sUploaded m_vertexUploaded;
    sUploaded m_pixelUploaded;
    sUploaded m_vertexSamplersUploaded;
    sUploaded m_pixelSamplersUploaded;
};

// Linked programs per (vertex side, pixel side, variant). Keyed by the blobs'
// program ids or the generated code's ids (0 = GL's fixed function).
class cGLProgramCache
{
public:
    // The program for the pair, linking it on first use. Null (and error set)
    // when linking fails; a failed pair is not retried.
    cGLProgram* Get(const sShaderBlob* vertex, const sShaderBlob* pixel, const sProgramVariant& variant,
                    std::string& error, const sFixedCode* fixedVertex = nullptr,
                    const sFixedCode* fixedPixel = nullptr);
    // Links the pair's default variant and warms it up (see cGLProgram::WarmUp):
    // call it when a pair is known before its first draw, e.g. from
    // CreatePixelShader with the vertex shader created just before it.
    cGLProgram* Prepare(const sShaderBlob* vertex, const sShaderBlob* pixel, std::string& error);
    // Drops every program that uses the given program id (shader released).
    void Forget(uint64_t programId);
    void Clear()
    {
        m_programs.clear();
        m_failures.clear();
    }
    size_t Size() const { return m_programs.size(); }

private:
    using tKey = std::tuple<uint64_t, uint64_t, sProgramVariant>;
    struct sKeyLess
    {
        bool operator()(const tKey& a, const tKey& b) const;
    };
    std::map<tKey, std::unique_ptr<cGLProgram>, sKeyLess> m_programs;
    std::map<tKey, std::string, sKeyLess> m_failures;
};

} // namespace quorbel::d3d
