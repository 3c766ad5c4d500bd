/*
 * Builds linked OpenGL programs from translated shader text or fixed-function GLSL, and caches
 * them by vertex id, pixel id and variant. VertexSource and PixelSource wrap the blob's d3d_main
 * in a main that adds colour clamping, clip distances, position fixup, alpha test, fog and sRGB
 * writes. FixPixelInputs first reconciles the pixel inputs with the vertex outputs. After linking,
 * uniform locations are looked up once. Upload then sends only the registers changed since the
 * generation last sent from the same source. Link failures are cached together with their message.
 */
#include "gl_program.h"

#include "fixed_function_code.h"

#include <algorithm>
#include <cctype>

namespace quorbel::d3d {
namespace {

// The compatibility profile keeps gl_Color, gl_TexCoord and gl_FogFragCoord, which the
// fixed-function pairing reads and writes.
constexpr const char* kVersion = "#version 400 compatibility\n";
constexpr int kClipPlanes = 6;
constexpr uint32_t kMaxTexCoords = 8;

std::string GlslType(uint32_t components)
{
    // A count of 1 gives float; counts of 2 to 4 give vec2 to vec4.
    return components == 1 ? "float" : "vec" + std::to_string(components);
}

// The first `components` of a vec4 expression.
std::string Narrow(const std::string& vec4, uint32_t components)
{
    // Narrow("gl_Color", 3) gives "(gl_Color).xyz". The parentheses let any expression take the
    // swizzle.
    return components == 4 ? vec4 : "(" + vec4 + ")." + std::string("xyzw").substr(0, components);
}

// A value of `from` components widened or narrowed to `to`, missing ones 0 and w 1.
std::string Convert(const std::string& value, uint32_t from, uint32_t to)
{
    // Narrowing keeps the leading components: Convert(v, 4, 2) is v.xy. Widening pads the value:
    // Convert(v, 2, 4) is vec4(v, 0.0, 1.0).
    if (from >= to)
        return from == to ? value : value + "." + std::string("xyzw").substr(0, to);
    std::string result = GlslType(to) + "(" + value;
    for (uint32_t k = from; k < to; ++k)
        result += k == 3 ? ", 1.0" : ", 0.0";
    return result + ")";
}

std::string DefaultValue(uint32_t components)
{
    // A missing vec4 reads as opaque black; narrower types read as all zero.
    return components == 4 ? "vec4(0.0, 0.0, 0.0, 1.0)" : GlslType(components) + "(0.0)";
}

bool IsIdentifierChar(char c)
{
    return isalnum(static_cast<unsigned char>(c)) || c == '_';
}

void RenameIdentifier(std::string& text, const std::string& from, const std::string& to)
{
    // Only whole identifiers are matched. Renaming d3d_v_COLOR0 leaves d3d_v_COLOR01 untouched,
    // because the character after the match is an identifier character. The position skips past
    // each replacement, so a new name that contains the old one is not renamed again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        const bool left = at == 0 || !IsIdentifierChar(text[at - 1]);
        const size_t end = at + from.size();
        const bool right = end >= text.size() || !IsIdentifierChar(text[end]);
        if (left && right) {
            text.replace(at, from.size(), to);
            at += to.size();
        } else {
            at = end;
        }
    }
}

// What fixed-function vertex processing gives a pixel program input.
std::string FixedFunctionInput(const std::string& semantic)
{
    if (semantic == "COLOR0")
        return "gl_Color";
    if (semantic == "COLOR1")
        return "gl_SecondaryColor";
    if (semantic == "FOG0")
        return "vec4(gl_FogFragCoord)";
    if (semantic.rfind("TEXCOORD", 0) == 0) {
        // semantic[8] is the character after "TEXCOORD". The size check allows a single digit
        // only, so TEXCOORD8, TEXCOORD10 and a bare TEXCOORD all give an empty result.
        const uint32_t index = static_cast<uint32_t>(semantic[8] - '0');
        if (semantic.size() == 9 && index < kMaxTexCoords)
            return "gl_TexCoord[" + std::to_string(index) + "]";
    }
    // Any other semantic gives an empty string, and the caller then falls back to a default value.
    return "";
}

const sShaderVarying* FindOutput(const sShaderBlob& blob, const std::string& semantic)
{
    for (const auto& output : blob.outputs)
        if (output.semantic == semantic)
            return &output;
    return nullptr;
}

// Makes every pixel input agree with what the vertex side writes: an input
// that is written with another width, or not at all, becomes a global filled
// at the start of main. Returns the statements that fill them.
std::string FixPixelInputs(std::string& text, const sShaderBlob& pixel, const sShaderBlob* vertex)
{
    std::string fill;
    for (const auto& input : pixel.inputs) {
        const std::string name = "d3d_v_" + input.semantic;
        const std::string local = "d3d_f_" + input.semantic;
        const std::string type = GlslType(input.components);
        const sShaderVarying* source = vertex ? FindOutput(*vertex, input.semantic) : nullptr;
        // An input whose width already matches the vertex output is left as it is declared.
        if (source && source->components == input.components)
            continue;
        const std::string declaration = "in " + type + " " + name + ";";
        const size_t at = text.find(declaration);
        // Only this exact declaration form is recognised. An input declared any other way is left
        // unchanged and gets no fill statement.
        if (at == std::string::npos)
            continue;
        std::string replacement = type + " " + local + ";";
        // Example: the pixel side reads TEXCOORD0 as vec2 while the vertex side writes vec4. The
        // declaration becomes "in vec4 d3d_v_TEXCOORD0; vec2 d3d_f_TEXCOORD0;", and main begins
        // with d3d_f_TEXCOORD0 = d3d_v_TEXCOORD0.xy.
        if (source) {
            replacement = "in " + GlslType(source->components) + " " + name + ";\n" + replacement;
            fill += "    " + local + " = " + Convert(name, source->components, input.components) + ";\n";
        } else {
            // Built-in values are used only when there is no vertex program, since fixed-function
            // vertex processing is what writes them. A vertex program that lacks the output gives
            // the default value instead.
            const std::string builtin = vertex ? "" : FixedFunctionInput(input.semantic);
            const std::string value = builtin.empty() ? DefaultValue(input.components) : Narrow(builtin, input.components);
            fill += "    " + local + " = " + value + ";\n";
        }
        // The order is erase, rename, then insert. Inserting after the rename keeps the new "in"
        // declaration under the d3d_v_ name while every use moves to d3d_f_.
        text.erase(at, declaration.size());
        RenameIdentifier(text, name, local);
        text.insert(at, replacement);
    }
    return fill;
}

std::string VertexSource(const sShaderBlob& vertex, bool fixedFunctionPixel)
{
    // The blob text supplies d3d_main. The generated main calls it first and then post-processes
    // the outputs it wrote.
    std::string text = kVersion + vertex.glsl;
    text += "\nuniform vec4 d3d_posfixup;\nuniform vec4 d3d_clipplanes[6];\nout float gl_ClipDistance[6];\n"
            "void main()\n{\n    d3d_main();\n";
    // Colour outputs are clamped to 0..1 before interpolation.
    for (const char* color : {"COLOR0", "COLOR1"})
        if (vertex.WritesOutput(color))
            text += std::string("    d3d_v_") + color + " = clamp(d3d_v_" + color + ", 0.0, 1.0);\n";
    // Each clip distance is the dot product of the clip-space position with a plane. A plane of
    // all zeros gives distance 0, which is never clipped.
    for (int i = 0; i < kClipPlanes; ++i)
        text += "    gl_ClipDistance[" + std::to_string(i) + "] = dot(gl_Position, d3d_clipplanes[" + std::to_string(i) +
                "]);\n";
    // Without a pixel program, the fixed-function pixel side reads the GL colour and texture
    // coordinate built-ins. The blob outputs are copied into them, widened to vec4.
    if (fixedFunctionPixel) {
        auto output = [&](const std::string& semantic, const std::string& fallback) {
            const sShaderVarying* written = FindOutput(vertex, semantic);
            return written ? Convert("d3d_v_" + semantic, written->components, 4) : fallback;
        };
        // An unwritten primary colour defaults to white, and an unwritten secondary colour to
        // black.
        text += "    gl_FrontColor = " + output("COLOR0", "vec4(1.0)") + ";\n";
        text += "    gl_FrontSecondaryColor = " + output("COLOR1", "vec4(0.0)") + ";\n";
        for (uint32_t i = 0; i < kMaxTexCoords; ++i) {
            const std::string semantic = "TEXCOORD" + std::to_string(i);
            // Only coordinates that are written are copied, so the empty fallback of output is
            // never used here.
            if (vertex.WritesOutput(semantic))
                text += "    gl_TexCoord[" + std::to_string(i) + "] = " + output(semantic, "") + ";\n";
        }
    }
    // The vertex fog factor; a program without a FOG output fogs fully.
    const sShaderVarying* fog = FindOutput(vertex, "FOG0");
    text += "    gl_FogFragCoord = " + (fog ? Convert("d3d_v_FOG0", fog->components, 1) : std::string("0.0")) + ";\n";
    // Link sets d3d_posfixup to (0, 0, 1, 0), so until the caller changes it the y scale and the
    // xy offset, which is scaled by w to apply after the divide, leave the position unchanged.
    text += "    gl_Position.y *= d3d_posfixup.z;\n    gl_Position.xy += d3d_posfixup.xy * gl_Position.w;\n}\n";
    return text;
}

std::string AlphaTest(uint32_t function)
{
    // Direct3D compares 8-bit values.
    static const char* const kCompare[] = {"", "false", "a < r", "a == r", "a <= r", "a > r", "a != r", "a >= r"};
    // Function 0, and any value of 8 or more, gives no test. Index 1, "false", discards every
    // pixel.
    if (function == 0 || function >= 8)
        return "";
    // Both sides are rounded to 0..255. Alpha 0.5 becomes floor(128.0) = 128, so a reference of
    // 128/255 passes an "a >= r" test.
    return "    {\n        float a = floor(clamp(d3d_o_COLOR0.a, 0.0, 1.0) * 255.0 + 0.5);\n"
           "        float r = floor(clamp(d3d_alpharef, 0.0, 1.0) * 255.0 + 0.5);\n"
           "        if (!(" + std::string(kCompare[function]) + "))\n            discard;\n    }\n";
}

std::string PixelSource(const sShaderBlob& pixel, const sShaderBlob* vertex, const sProgramVariant& variant)
{
    std::string body = pixel.glsl;
    // Inputs are fixed on the blob text before the version line is prepended, and their fill
    // statements run before d3d_main.
    const std::string fill = FixPixelInputs(body, pixel, vertex);
    std::string text = kVersion + body;
    text += "\nuniform vec4 d3d_fogcolor;\nuniform vec4 d3d_fogparams;\nuniform float d3d_alpharef;\n"
            "void main()\n{\n" + fill + "    d3d_main();\n";
    // The order is alpha test, then fog, then sRGB, so the test sees the unfogged alpha. All three
    // run only when COLOR0 is written, because each one reads d3d_o_COLOR0.
    if (pixel.WritesOutput("COLOR0")) {
        text += AlphaTest(variant.alphaFunc) + FogCode(variant.fogSource, variant.fogMode, "d3d_o_COLOR0");
        if (variant.srgbWrite)
            text += SrgbWriteCode("d3d_o_COLOR0");
    }
    return text + "}\n";
}

GLuint CompileShader(GLenum type, const std::string& source, std::string& error)
{
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The buffer is at least one byte, so log.data() can be written when the driver reports length
    // 0. c_str() then cuts the text at its terminator.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    // The message is appended, so a failing vertex stage and a failing pixel stage are both
    // reported. Link clears error beforehand.
    error += (type == GL_VERTEX_SHADER ? "vertex program: " : "pixel program: ") + std::string(log.c_str());
    glDeleteShader(shader);
    return 0;
}

std::vector<GLint> SamplerLocations(GLuint program, const sShaderBlob* blob)
{
    std::vector<GLint> locations;
    if (blob)
        for (const auto& sampler : blob->samplers)
            locations.push_back(glGetUniformLocation(program, sampler.name.c_str()));
    return locations;
}

} // namespace

uint64_t NewFixedCodeId()
{
    static uint64_t last = 0;
    // The top bit is set, so ids run 2^63 + 1, 2^63 + 2, … and are never 0, the value the cache
    // uses for a missing stage.
    return (uint64_t(1) << 63) | ++last;
}

std::unique_ptr<cGLProgram> cGLProgram::Link(const sShaderBlob* vertex, const sShaderBlob* pixel,
                                             const sProgramVariant& variant, std::string& error,
                                             const sFixedCode* fixedVertex, const sFixedCode* fixedPixel)
{
    error.clear();
    // A program needs at least one stage. The text of a missing stage is empty, and no shader is
    // made for it.
    if (!vertex && !pixel && !fixedVertex && !fixedPixel) {
        error = "nothing to link";
        return nullptr;
    }
    if ((vertex && vertex->stage != eShaderStage::Vertex) || (pixel && pixel->stage != eShaderStage::Pixel)) {
        error = "program of the wrong stage";
        return nullptr;
    }
    // When there is a vertex blob but no pixel blob, the vertex blob is made to write the GL
    // built-ins that the fixed pixel side reads.
    const bool fixedPixels = !pixel;
    const std::string vertexText = vertex ? VertexSource(*vertex, fixedPixels) : fixedVertex ? fixedVertex->glsl : "";
    const std::string pixelText = pixel ? PixelSource(*pixel, vertex, variant) : fixedPixel ? fixedPixel->glsl : "";
    const GLuint vs = vertexText.empty() ? 0 : CompileShader(GL_VERTEX_SHADER, vertexText, error);
    const GLuint ps = pixelText.empty() ? 0 : CompileShader(GL_FRAGMENT_SHADER, pixelText, error);
    // After a compile failure, both shaders are deleted. glDeleteShader ignores 0, so a stage that
    // was never compiled does no harm.
    if ((!vertexText.empty() && !vs) || (!pixelText.empty() && !ps)) {
        glDeleteShader(vs);
        glDeleteShader(ps);
        return nullptr;
    }
    std::unique_ptr<cGLProgram> program(new cGLProgram());
    program->m_program = glCreateProgram();
    for (GLuint shader : {vs, ps})
        if (shader) {
            glAttachShader(program->m_program, shader);
            // Deleting a shader after it is attached only marks it; the shader lives until the
            // program is deleted.
            glDeleteShader(shader);
        }
    glLinkProgram(program->m_program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program->m_program, GL_LINK_STATUS, &ok);
    // On a link failure, returning destroys the cGLProgram, and its destructor deletes the GL
    // program.
    if (ok != GL_TRUE) {
        char log[4096] = {};
        glGetProgramInfoLog(program->m_program, sizeof(log), nullptr, log);
        error = std::string("link: ") + log;
        return nullptr;
    }
    const GLuint id = program->m_program;
    // This is a plain text search: any occurrence of gl_PointSize sets the flag, even one inside a
    // comment.
    program->m_writesPointSize =
        vertexText.find("gl_PointSize") != std::string::npos;
    sProgramUniforms& u = program->m_uniforms;
    u.vertexConstants = glGetUniformLocation(id, kVertexConstantsName);
    u.pixelConstants = glGetUniformLocation(id, kPixelConstantsName);
    u.posFixup = glGetUniformLocation(id, "d3d_posfixup");
    u.clipPlanes = glGetUniformLocation(id, "d3d_clipplanes");
    u.alphaRef = glGetUniformLocation(id, "d3d_alpharef");
    // Sets the identity fixup (no offset, y scale 1) as the program's starting value.
    if (u.posFixup >= 0)
        glProgramUniform4f(id, u.posFixup, 0.0f, 0.0f, 1.0f, 0.0f);
    FindFixedUniforms(id, program->m_fixedUniforms);
    // Fixed pixel code gets its samplers here, once. Blob samplers are set through UploadSamplers.
    if (fixedPixel)
        SetFixedSamplers(id);
    program->m_vertexRegisters = vertex ? vertex->constantRegisters : 0;
    program->m_pixelRegisters = pixel ? pixel->constantRegisters : 0;
    program->m_vertexSamplers = SamplerLocations(id, vertex);
    program->m_pixelSamplers = SamplerLocations(id, pixel);
    return program;
}

cGLProgram::~cGLProgram()
{
    if (m_program)
        glDeleteProgram(m_program);
}

void cGLProgram::Upload(GLint location, uint32_t registers, const cConstantRegisters* source, sUploaded& uploaded)
{
    if (!source || location < 0 || registers == 0)
        return;
    // Nothing is sent when the source is the same as last time and its generation has not moved.
    if (uploaded.source == source && uploaded.generation == source->Generation())
        return;
    // A source different from the last one resends from generation 0. ChangedSince returns a
    // half-open range: if registers 3 to 5 changed, first 3 and end 6 upload three vec4s at
    // location + 3.
    const uint64_t since = uploaded.source == source ? uploaded.generation : 0;
    uint32_t first = 0, end = 0;
    source->ChangedSince(since, registers, first, end);
    if (first < end)
        glProgramUniform4fv(m_program, location + static_cast<GLint>(first), static_cast<GLsizei>(end - first),
                            source->Data() + static_cast<size_t>(first) * 4);
    // The source and generation are recorded even when the range was empty, so the next call can
    // return early.
    uploaded.source = source;
    uploaded.generation = source->Generation();
}

void cGLProgram::Upload(const std::vector<GLint>& locations, const cShaderSamplers* source, sUploaded& uploaded)
{
    if (!source || (uploaded.source == source && uploaded.generation == source->Generation()))
        return;
    // Sampler i gets the texture unit of stage i. Indices beyond the shorter of the two lists are
    // skipped.
    for (size_t i = 0; i < locations.size() && i < source->Count(); ++i)
        if (locations[i] >= 0)
            glProgramUniform1i(m_program, locations[i], static_cast<GLint>(source->Stage(static_cast<uint32_t>(i))));
    uploaded.source = source;
    uploaded.generation = source->Generation();
}

void cGLProgram::UploadConstants(const cConstantRegisters* vertex, const cConstantRegisters* pixel)
{
    Upload(m_uniforms.vertexConstants, m_vertexRegisters, vertex, m_vertexUploaded);
    Upload(m_uniforms.pixelConstants, m_pixelRegisters, pixel, m_pixelUploaded);
}

void cGLProgram::UploadSamplers(const cShaderSamplers* vertex, const cShaderSamplers* pixel)
{
    Upload(m_vertexSamplers, vertex, m_vertexSamplersUploaded);
    Upload(m_pixelSamplers, pixel, m_pixelSamplersUploaded);
}

void cGLProgram::WarmUp()
{
    // The bindings this draw changes are saved first and restored after the draw.
    GLint drawFramebuffer = 0, readFramebuffer = 0, program = 0, vertexArray = 0, viewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_VIEWPORT, viewport);

    GLuint framebuffer = 0, colour = 0, arrays = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glGenVertexArrays(1, &arrays);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glViewport(0, 0, 4, 4);
    glUseProgram(m_program);
    glBindVertexArray(arrays);
    // Three vertices from an empty vertex array into a 4x4 target make the program run once now,
    // and glFinish waits until it has.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glFinish();

    glBindVertexArray(static_cast<GLuint>(vertexArray));
    glUseProgram(static_cast<GLuint>(program));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glDeleteVertexArrays(1, &arrays);
    glDeleteRenderbuffers(1, &colour);
    glDeleteFramebuffers(1, &framebuffer);
}

bool cGLProgramCache::sKeyLess::operator()(const tKey& a, const tKey& b) const
{
    // Keys are ordered by vertex id, then pixel id, then variant.
    if (std::get<0>(a) != std::get<0>(b))
        return std::get<0>(a) < std::get<0>(b);
    if (std::get<1>(a) != std::get<1>(b))
        return std::get<1>(a) < std::get<1>(b);
    return std::get<2>(a) < std::get<2>(b);
}

cGLProgram* cGLProgramCache::Get(const sShaderBlob* vertex, const sShaderBlob* pixel, const sProgramVariant& variant,
                                 std::string& error, const sFixedCode* fixedVertex, const sFixedCode* fixedPixel)
{
    // A blob id takes precedence over a fixed code id, and 0 marks a stage that is missing.
    const uint64_t vertexId = vertex ? vertex->programId : fixedVertex ? fixedVertex->id : 0;
    const uint64_t pixelId = pixel ? pixel->programId : fixedPixel ? fixedPixel->id : 0;
    const tKey key{vertexId, pixelId, variant};
    auto found = m_programs.find(key);
    if (found == m_programs.end()) {
        // A failed link is stored as null, so the same key is never linked again. Its message is
        // kept in m_failures and given back on every later lookup.
        found = m_programs.emplace(key, cGLProgram::Link(vertex, pixel, variant, error, fixedVertex, fixedPixel)).first;
        if (!found->second)
            m_failures[key] = error;
    }
    if (!found->second)
        error = m_failures[key];
    return found->second.get();
}

cGLProgram* cGLProgramCache::Prepare(const sShaderBlob* vertex, const sShaderBlob* pixel, std::string& error)
{
    // Uses the default variant. WarmUp runs every time Prepare finds a program, whether it was
    // just linked or already cached.
    cGLProgram* program = Get(vertex, pixel, sProgramVariant(), error);
    if (program)
        program->WarmUp();
    return program;
}

void cGLProgramCache::Forget(uint64_t programId)
{
    // Id 0 marks a missing stage, so forgetting it would drop every single-stage program.
    if (programId == 0)
        return;
    // Entries using the id as either stage are dropped. Destroying a cGLProgram calls
    // glDeleteProgram, so a context must be current.
    std::erase_if(m_programs, [programId](const auto& entry) {
        return std::get<0>(entry.first) == programId || std::get<1>(entry.first) == programId;
    });
    std::erase_if(m_failures, [programId](const auto& entry) {
        return std::get<0>(entry.first) == programId || std::get<1>(entry.first) == programId;
    });
}

} // namespace quorbel::d3d
