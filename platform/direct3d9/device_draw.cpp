// cDevice: drawing, with the program or fixed-function set-up it needs.

#include "device.h"

#include "fixed_function_code.h"
#include "gl_translate.h"
#include "texture.h"

#include <type_traits>

#include <cstdio>
#include <cstring>

namespace quorbel::d3d {

namespace {

// Any format other than INDEX32 is treated as 16-bit. DrawIndexedPrimitiveUP rejects other formats
// before calling this, and DrawIndexedPrimitive passes the format of the index buffer that is set.
GLenum IndexType(D3DFORMAT format)
{
    return format == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
}

// Byte width of one index, matching IndexType; used to turn index counts into byte sizes and
// offsets, e.g. startIndex 10 in a 16-bit buffer begins at byte 20.
uint32_t IndexSize(D3DFORMAT format)
{
    return format == D3DFMT_INDEX32 ? 4 : 2;
}

// The bytes of a key, as a map key (keys are bytes without padding).
template <class tKey>
std::string KeyBytes(const tKey& key)
{
    // The assertion makes the key's bytes its whole value, so equal keys always give equal strings
    // and no padding bytes can make two equal keys look different in the map.
    static_assert(std::is_trivially_copyable_v<tKey> && std::has_unique_object_representations_v<tKey>);
    return std::string(reinterpret_cast<const char*>(&key), sizeof key);
}

// The generated code for a key, made on first use; the last key looked up
// is kept to skip the map while the states stay.
template <class tKey>
const sFixedCode& CodeFor(const tKey& key, tKey& lastKey, const sFixedCode*& last,
                          std::unordered_map<std::string, sFixedCode>& codes, std::string (*generate)(const tKey&))
{
    // Fast path: a byte compare against the previous key skips hashing while states stay the same.
    // A null last means nothing was looked up yet, so lastKey is not compared. The stored pointer
    // stays valid after later inserts because unordered_map never moves its elements on rehash.
    if (last && std::memcmp(&key, &lastKey, sizeof key) == 0)
        return *last;
    // try_emplace adds an empty entry only for an unseen key, so generate runs once per distinct
    // key and each new code gets a fresh id.
    auto [found, added] = codes.try_emplace(KeyBytes(key));
    if (added)
        found->second = {NewFixedCodeId(), generate(key)};
    lastKey = key;
    last = &found->second;
    return found->second;
}

// 0 none, 1 2D, 2 cube (the fixed-function pixel key's kinds).
uint8_t TextureKind(IDirect3DBaseTexture9* texture)
{
    // A texture with no binding counts as no texture, the same as a null one.
    cTextureBinding* binding = texture ? TextureBindingOf(texture) : nullptr;
    if (!binding)
        return 0;
    // Every target other than a cube map counts as the 2D kind.
    return binding->Storage().Target() == GL_TEXTURE_CUBE_MAP ? 2 : 1;
}

// The stages whose texture coordinates a pixel program reads.
uint8_t TexcoordInputs(const sShaderBlob& pixel)
{
    uint8_t stages = 0;
    // Only a semantic of exactly "TEXCOORD" plus one digit 0 to 7 counts: "TEXCOORD3" sets bit 3
    // (0x08), while "TEXCOORD8" and "TEXCOORD10" are skipped.
    for (const auto& input : pixel.inputs)
        if (input.semantic.size() == 9 && input.semantic.rfind("TEXCOORD", 0) == 0 && input.semantic[8] >= '0' &&
            input.semantic[8] < '8')
            stages |= static_cast<uint8_t>(1u << (input.semantic[8] - '0'));
    return stages;
}

} // namespace

// Every stream slot is compared, including ones the declaration does not use, so any stream change
// makes BindVertexInput set the attributes up again.
bool cDevice::sInputKey::operator==(const sInputKey& o) const
{
    if (declaration != o.declaration || program != o.program)
        return false;
    for (DWORD i = 0; i < kStreams; ++i)
        if (buffers[i] != o.buffers[i] || offsets[i] != o.offsets[i] || strides[i] != o.strides[i])
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Draw calls
// ---------------------------------------------------------------------------

namespace {

// Mesa's software rasterizer starts shading a frame's draws only when they
// are flushed (by a change of target, a wait for a query, the present): a
// flush every so many draws lets it shade the first ones while the rest are
// still being set up. (With 100 to 300 the frames came out 6 to 17 % faster
// on eight cores than without; the number of draws between matters little.)
constexpr uint32_t kDrawsPerFlush = 150;

} // namespace

// The counter runs 1, 2, … and the 150th draw since the last reset flushes and starts it again at
// 0, so a flush follows every kDrawsPerFlush draws however long the frame is.
void cDevice::CountDraw(uint32_t vertices)
{
    ++m_statDraws;
    m_statVertices += vertices;
    if (++m_drawsSinceFlush < kDrawsPerFlush)
        return;
    glFlush();
    m_drawsSinceFlush = 0;
}

// Order matters: the mode and the stream bounds are checked before any GL work, and a zero count
// or a failed set-up skips the draw but still reports success.
HRESULT cDevice::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount)
{
    GLenum mode = 0;
    if (!PrimitiveMode(primitiveType, mode))
        return D3DERR_INVALIDCALL;
    const uint32_t count = VertexCount(primitiveType, primitiveCount);
    // The sum is made in 64 bits so a startVertex near the UINT limit cannot wrap past the check.
    if (!StreamsHold(static_cast<uint64_t>(startVertex) + count))
        return D3DERR_INVALIDCALL;
    // PrepareDraw fails when there is no linked program, no declaration or no position attribute;
    // the draw is then dropped silently.
    if (count == 0 || !PrepareDraw(mode))
        return D3D_OK;
    CountDraw(count);
    // Timing starts after CountDraw, so a flush it makes is not counted in this draw's time.
    const auto start = std::chrono::steady_clock::now();
    glDrawArrays(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
    if (StatisticsLevel() > 1)
        TimeDraw(start, count);
    return D3D_OK;
}

// The two unnamed parameters are the vertex range hint, which is ignored, as the comment in the
// body explains.
HRESULT cDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT, UINT,
                                      UINT startIndex, UINT primitiveCount)
{
    GLenum mode = 0;
    if (!PrimitiveMode(primitiveType, mode) || !m_indices)
        return D3DERR_INVALIDCALL;
    const uint32_t count = VertexCount(primitiveType, primitiveCount);
    const uint32_t size = IndexSize(m_indices->Format());
    // The vertex range is only a hint (Direct3D draws whatever the indices
    // reach), so only the index range is checked.
    if (static_cast<uint64_t>(startIndex) + count > m_indices->Size() / size || baseVertexIndex < 0)
        return D3DERR_INVALIDCALL;
    if (count == 0 || !PrepareDraw(mode))
        return D3D_OK;
    // Bound after PrepareDraw, which makes the context current that this direct-state call needs.
    BindIndexBuffer(m_indices->Name());
    CountDraw(count);
    const auto start = std::chrono::steady_clock::now();
    // With a buffer bound to the element slot, the pointer argument is a byte offset into it; the
    // base vertex is added to every index read.
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(count), IndexType(m_indices->Format()),
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * size),
                             baseVertexIndex);
    if (StatisticsLevel() > 1)
        TimeDraw(start, count);
    return D3D_OK;
}

// The user's vertices are copied into the device's own buffer, set as stream 0 only for this draw,
// and stream 0 is cleared again on every exit after validation.
HRESULT cDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount,
                                 const void* vertexStreamZeroData, UINT vertexStreamZeroStride)
{
    GLenum mode = 0;
    if (!PrimitiveMode(primitiveType, mode) || !vertexStreamZeroData || vertexStreamZeroStride == 0)
        return D3DERR_INVALIDCALL;
    const uint32_t count = VertexCount(primitiveType, primitiveCount);
    // The stream is left unset afterwards, as on Direct3D.
    m_streams[0] = sStream();
    if (count == 0)
        return D3D_OK;
    MakeCurrent();
    // The buffer is given new storage of exactly count × stride bytes on each call; its name does
    // not change, so the attribute set-up cached by BindVertexInput still points at it.
    glNamedBufferData(m_upVertexBuffer, static_cast<GLsizeiptr>(count) * vertexStreamZeroStride,
                      vertexStreamZeroData, GL_STREAM_DRAW);
    // The buffer object pointer is null, so code that reads only stream.buffer, such as
    // StreamsHold, skips this stream, while BindVertexInput uses the name.
    m_streams[0] = {nullptr, m_upVertexBuffer, 0, vertexStreamZeroStride};
    if (PrepareDraw(mode))
    {
        CountDraw(count);
        glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    }
    m_streams[0] = sStream();
    return D3D_OK;
}

HRESULT cDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT minVertexIndex, UINT numVertices,
                                        UINT primitiveCount, const void* indexData, D3DFORMAT indexDataFormat,
                                        const void* vertexStreamZeroData, UINT vertexStreamZeroStride)
{
    GLenum mode = 0;
    if (!PrimitiveMode(primitiveType, mode) || !indexData || !vertexStreamZeroData || vertexStreamZeroStride == 0 ||
        (indexDataFormat != D3DFMT_INDEX16 && indexDataFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    const uint32_t count = VertexCount(primitiveType, primitiveCount);
    m_streams[0] = sStream();
    // The index buffer is left unset as well, so DrawIndexedPrimitive fails until SetIndices is
    // called again.
    m_indices = nullptr;
    if (count == 0)
        return D3D_OK;
    MakeCurrent();
    // Indices count from the start of the user data, so the copy covers vertices 0 through
    // minVertexIndex + numVertices − 1: minVertexIndex 4, numVertices 10 and stride 32 give 448
    // bytes.
    const uint64_t vertexBytes = (static_cast<uint64_t>(minVertexIndex) + numVertices) * vertexStreamZeroStride;
    glNamedBufferData(m_upVertexBuffer, static_cast<GLsizeiptr>(vertexBytes), vertexStreamZeroData, GL_STREAM_DRAW);
    glNamedBufferData(m_upIndexBuffer, static_cast<GLsizeiptr>(count) * IndexSize(indexDataFormat), indexData,
                      GL_STREAM_DRAW);
    m_streams[0] = {nullptr, m_upVertexBuffer, 0, vertexStreamZeroStride};
    if (PrepareDraw(mode))
    {
        // BindIndexBuffer caches by name, so moving between this buffer and a regular index buffer
        // rebinds each time.
        BindIndexBuffer(m_upIndexBuffer);
        CountDraw(count);
        // A null offset reads from the start of the user index buffer, and no base vertex is
        // added.
        glDrawElements(mode, static_cast<GLsizei>(count), IndexType(indexDataFormat), nullptr);
    }
    m_streams[0] = sStream();
    return D3D_OK;
}

// For each element it checks that the last vertex's read ends inside its buffer. Example: stream
// offset 0, stride 32, vertexEnd 100 and a 12-byte element at offset 12 end at 99 × 32 + 12 + 12 =
// 3192 bytes. With no declaration or an empty range it passes, leaving the failure to
// BindVertexInput; streams with no buffer object are skipped.
bool cDevice::StreamsHold(uint64_t vertexEnd) const
{
    if (!m_declaration || vertexEnd == 0)
        return true;
    for (const D3DVERTEXELEMENT9& e : m_declaration->Elements())
    {
        const sStream& stream = m_streams[e.Stream];
        if (!stream.buffer)
            continue;
        const uint64_t end = stream.offset + (vertexEnd - 1) * stream.stride + e.Offset + DeclTypeSize(e.Type);
        if (end > stream.buffer->Size())
            return false;
    }
    return true;
}

// The element slot belongs to the vertex array object, so the name last set there is remembered
// and an unchanged one skips the GL call.
void cDevice::BindIndexBuffer(GLuint buffer)
{
    if (m_boundIndexBuffer == buffer)
        return;
    glVertexArrayElementBuffer(m_vertexArray, buffer);
    m_boundIndexBuffer = buffer;
}

// ---------------------------------------------------------------------------
// Set-up before a draw
// ---------------------------------------------------------------------------

bool cDevice::PrepareDraw(GLenum mode)
{
    // The context is made current before every other GL call. Targets and viewport are applied
    // only when marked dirty. The program is set up before the vertex input, and because of the &&
    // a failed program skips the vertex input set-up.
    MakeCurrent();
    ApplyPointSprite(mode == GL_POINTS);
    if (m_targetsDirty)
        BindTargets();
    if (m_viewportDirty)
        ApplyViewport();
    return PrepareProgram() && BindVertexInput();
}

const sFixedCode& cDevice::FixedVertexCodeFor(const sFixedVertexKey& key)
{
    // Each key type has its own map and its own last-key slot, so vertex and pixel lookups never
    // clear each other's fast path.
    return CodeFor(key, m_lastFixedVertexKey, m_lastFixedVertex, m_fixedVertexCode, FixedVertexCode);
}

const sFixedCode& cDevice::FixedPixelCodeFor(const sFixedPixelKey& key)
{
    return CodeFor(key, m_lastFixedPixelKey, m_lastFixedPixel, m_fixedPixelCode, FixedPixelCode);
}

// With a pixel program only its fog and sRGB variant is chosen; without one, a fixed pixel key is
// built from the states and texture kinds. The texture coordinate mask found on the pixel side
// goes into the fixed vertex key, so the generated vertex code writes what the pixel side reads.
void cDevice::SelectProgram()
{
    const bool vertexProgram = m_vertexShader != nullptr;
    // Pre-transformed vertices matter only to fixed-function vertex processing, so the flag is
    // false whenever a vertex program is set.
    const sFogSetup fog = FogSetupOf(m_state, vertexProgram, !vertexProgram && m_inputs.pretransformed);
    // sRGB writing is used only when the state is on and the render target has an sRGB format.
    const bool srgbWrite =
        m_state.renderStates[D3DRS_SRGBWRITEENABLE] && m_renderTarget && m_renderTarget->Format().srgbFormat != 0;
    const sFixedCode* fixedPixel = nullptr;
    uint8_t texcoords = 0;
    sProgramVariant variant;
    if (m_pixelShader)
    {
        texcoords = TexcoordInputs(m_pixelShader->Blob());
        variant.fogSource = fog.source;
        variant.fogMode = fog.tableMode;
        variant.srgbWrite = srgbWrite;
    }
    else
    {
        tStageTextures textures{};
        // Only the eight fixed-function stages are looked at, not all sixteen samplers.
        for (DWORD s = 0; s < kTextureStages; ++s)
            textures[s] = TextureKind(m_textures[s]);
        const sFixedPixelKey key = MakePixelKey(m_state, textures, fog, srgbWrite);
        fixedPixel = &FixedPixelCodeFor(key);
        texcoords = PixelTexcoordStages(key);
    }
    const sFixedCode* fixedVertex =
        vertexProgram ? nullptr : &FixedVertexCodeFor(MakeVertexKey(m_state, m_inputs, texcoords, fog));
    std::string error;
    m_program = m_programs.Get(m_vertexShader ? &m_vertexShader->Blob() : nullptr,
                               m_pixelShader ? &m_pixelShader->Blob() : nullptr, variant, error, fixedVertex,
                               fixedPixel);
    // m_programWarned is only ever set here, so only the first link failure is printed.
    if (!m_program && !m_programWarned)
    {
        std::fprintf(stderr, "Direct3D 9: cannot link shaders: %s\n", error.c_str());
        m_programWarned = true;
    }
}

// The dirty flag is cleared before SelectProgram, so a program that fails to link is not tried
// again on each draw until some state marks it dirty. The program switch and point-size enable are
// skipped when the id is unchanged, but the three uploads are called on every draw.
bool cDevice::PrepareProgram()
{
    if (m_programDirty)
    {
        m_programDirty = false;
        SelectProgram();
    }
    if (!m_program)
        return false;
    if (m_program->Id() != m_currentProgram)
    {
        glUseProgram(m_program->Id());
        m_currentProgram = m_program->Id();
        if (m_program->WritesPointSize())
            glEnable(GL_PROGRAM_POINT_SIZE);
        else
            glDisable(GL_PROGRAM_POINT_SIZE);
    }
    UploadProgramUniforms(*m_program);
    m_program->UploadConstants(&m_vertexConstants, &m_pixelConstants);
    m_program->UploadSamplers(m_vertexShader ? &m_vertexShader->Samplers() : nullptr,
                              m_pixelShader ? &m_pixelShader->Samplers() : nullptr);
    return true;
}

void cDevice::UploadProgramUniforms(cGLProgram& program)
{
    sProgramSent& sent = program.Sent();
    const GLuint id = program.Id();
    // Each program keeps the generation it last received, so switching back to an older program
    // sends only what changed since then.
    if (sent.uniforms != m_programUniformGeneration)
    {
        sent.uniforms = m_programUniformGeneration;
        const DWORD* rs = m_state.renderStates;
        const sProgramUniforms& u = program.Uniforms();
        const D3DVIEWPORT9& vp = m_state.viewport;
        // A negative location means the program has no such uniform.
        if (u.posFixup >= 0)
            glProgramUniform4f(id, u.posFixup, 1.f / static_cast<float>(vp.Width ? vp.Width : 1),
                               1.f / static_cast<float>(vp.Height ? vp.Height : 1), -1.f, 0.f);
        if (u.clipPlanes >= 0)
        {
            // Disabled planes get zero vectors, so they never clip.
            float planes[kClipPlanes][4] = {};
            // Bit i of CLIPPLANEENABLE chooses plane i, e.g. 0x5 copies planes 0 and 2.
            for (DWORD i = 0; i < kClipPlanes; ++i)
                if (rs[D3DRS_CLIPPLANEENABLE] & (1u << i))
                    std::memcpy(planes[i], m_state.clipPlanes[i], sizeof planes[i]);
            glProgramUniform4fv(id, u.clipPlanes, kClipPlanes, &planes[0][0]);
        }
        if (u.alphaRef >= 0)
            glProgramUniform1f(id, u.alphaRef, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.f);
    }
    // Each fixed-function group has its own generation, so only groups changed since this
    // program's last upload are sent.
    for (uint32_t group = 0; group < kFixedGroups; ++group)
    {
        if (sent.fixed[group] == m_fixedGeneration[group])
            continue;
        sent.fixed[group] = m_fixedGeneration[group];
        UploadFixedGroup(id, program.FixedUniforms(), static_cast<eFixedGroup>(group), m_state);
    }
}

// ---------------------------------------------------------------------------
// Vertex arrays
// ---------------------------------------------------------------------------

bool cDevice::BindVertexInput()
{
    // The result is cached by declaration id, program or fixed-function mode, and each stream's
    // name, offset and stride; a draw with the same key reuses the previous answer without GL
    // calls.
    const cVertexDeclaration* declaration = m_declaration;
    if (!declaration)
        return false;
    const bool program = m_vertexShader != nullptr;
    sInputKey key;
    key.declaration = declaration->Id();
    key.program = program;
    for (DWORD i = 0; i < kStreams; ++i)
    {
        key.buffers[i] = m_streams[i].name;
        key.offsets[i] = m_streams[i].offset;
        key.strides[i] = m_streams[i].stride;
    }
    if (m_inputValid && key == m_inputKey)
        return m_inputHasPosition;

    uint32_t attribMask = 0;
    for (const D3DVERTEXELEMENT9& e : declaration->Elements())
    {
        const sStream& stream = m_streams[e.Stream];
        sAttribFormat format;
        // Elements on streams with no buffer name, or of a type AttribFormat cannot translate, are
        // skipped rather than failing the draw.
        if (!stream.name || !AttribFormat(e.Type, format))
            continue;
        // Vertex programs and generated fixed-function code use different location maps; a
        // negative location means the element has no slot.
        const int location =
            program ? AttribLocationForUsage(e.Usage, e.UsageIndex) : FixedAttribLocation(e.Usage, e.UsageIndex);
        if (location < 0)
            continue;
        // glVertexAttribPointer takes the buffer bound to GL_ARRAY_BUFFER at the moment of the
        // call, so the stream's buffer is bound before each element.
        glBindBuffer(GL_ARRAY_BUFFER, stream.name);
        // The attribute pointer is a byte offset into that buffer: stream offset plus element
        // offset.
        const void* pointer = reinterpret_cast<const void*>(static_cast<uintptr_t>(stream.offset) + e.Offset);
        glVertexAttribPointer(static_cast<GLuint>(location), format.size, format.type, format.normalized,
                              static_cast<GLsizei>(stream.stride), pointer);
        attribMask |= 1u << location;
    }
    EnableAttributes(attribMask);
    m_inputKey = key;
    m_inputValid = true;
    // Bit 0 is location 0, the one that counts as position.
    m_inputHasPosition = (attribMask & 1u) != 0;
    return m_inputHasPosition;
}

void cDevice::EnableAttributes(uint32_t attribMask)
{
    // XOR leaves only locations whose state differs: old 0b0111 and new 0b0101 give 0b0010, so
    // only location 1 is disabled. Only locations 0 to 15 are checked.
    const uint32_t changed = m_enabledAttribs ^ attribMask;
    for (uint32_t location = 0; location < 16; ++location)
    {
        if (!(changed & (1u << location)))
            continue;
        if (attribMask & (1u << location))
            glEnableVertexAttribArray(location);
        else
            glDisableVertexAttribArray(location);
    }
    m_enabledAttribs = attribMask;
}

} // namespace quorbel::d3d
