// cDevice: drawing, with the program or fixed-function set-up it needs.

#include "device.h"

#include "gl_translate.h"
#include "texture.h"

#include <cstdio>
#include <cstring>

namespace quorbel::d3d {

namespace {

// Client array bits of the fixed-function path.
constexpr uint32_t kVertexArray = 1u << 0;
constexpr uint32_t kNormalArray = 1u << 1;
constexpr uint32_t kColorArray = 1u << 2;
constexpr uint32_t kSecondaryColorArray = 1u << 3;
constexpr uint32_t kTexCoordArray0 = 1u << 4;

void SetClientArray(uint32_t bit, bool on)
{
    GLenum array = 0;
    switch (bit)
    {
    case kVertexArray: array = GL_VERTEX_ARRAY; break;
    case kNormalArray: array = GL_NORMAL_ARRAY; break;
    case kColorArray: array = GL_COLOR_ARRAY; break;
    case kSecondaryColorArray: array = GL_SECONDARY_COLOR_ARRAY; break;
    default:
        glClientActiveTexture(GL_TEXTURE0 + (__builtin_ctz(bit) - 4));
        array = GL_TEXTURE_COORD_ARRAY;
        break;
    }
    if (on)
        glEnableClientState(array);
    else
        glDisableClientState(array);
}

GLenum IndexType(D3DFORMAT format)
{
    return format == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
}

uint32_t IndexSize(D3DFORMAT format)
{
    return format == D3DFMT_INDEX32 ? 4 : 2;
}

} // namespace

bool cDevice::sInputKey::operator==(const sInputKey& o) const
{
    if (declaration != o.declaration || program != o.program || stageGeneration != o.stageGeneration)
        return false;
    for (DWORD i = 0; i < kStreams; ++i)
        if (buffers[i] != o.buffers[i] || offsets[i] != o.offsets[i] || strides[i] != o.strides[i])
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Draw calls
// ---------------------------------------------------------------------------

HRESULT cDevice::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount)
{
    GLenum mode = 0;
    if (!PrimitiveMode(primitiveType, mode))
        return D3DERR_INVALIDCALL;
    const uint32_t count = VertexCount(primitiveType, primitiveCount);
    if (!StreamsHold(static_cast<uint64_t>(startVertex) + count))
        return D3DERR_INVALIDCALL;
    if (count == 0 || !PrepareDraw(mode))
        return D3D_OK;
    CountDraw(count);
    const auto start = std::chrono::steady_clock::now();
    glDrawArrays(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
    if (StatisticsLevel() > 1)
        TimeDraw(start, count);
    return D3D_OK;
}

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
    BindIndexBuffer(m_indices->Name());
    CountDraw(count);
    const auto start = std::chrono::steady_clock::now();
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(count), IndexType(m_indices->Format()),
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * size),
                             baseVertexIndex);
    if (StatisticsLevel() > 1)
        TimeDraw(start, count);
    return D3D_OK;
}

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
    glNamedBufferData(m_upVertexBuffer, static_cast<GLsizeiptr>(count) * vertexStreamZeroStride,
                      vertexStreamZeroData, GL_STREAM_DRAW);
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
    m_indices = nullptr;
    if (count == 0)
        return D3D_OK;
    MakeCurrent();
    const uint64_t vertexBytes = (static_cast<uint64_t>(minVertexIndex) + numVertices) * vertexStreamZeroStride;
    glNamedBufferData(m_upVertexBuffer, static_cast<GLsizeiptr>(vertexBytes), vertexStreamZeroData, GL_STREAM_DRAW);
    glNamedBufferData(m_upIndexBuffer, static_cast<GLsizeiptr>(count) * IndexSize(indexDataFormat), indexData,
                      GL_STREAM_DRAW);
    m_streams[0] = {nullptr, m_upVertexBuffer, 0, vertexStreamZeroStride};
    if (PrepareDraw(mode))
    {
        BindIndexBuffer(m_upIndexBuffer);
        CountDraw(count);
        glDrawElements(mode, static_cast<GLsizei>(count), IndexType(indexDataFormat), nullptr);
    }
    m_streams[0] = sStream();
    return D3D_OK;
}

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
    MakeCurrent();
    ApplyPointSprite(mode == GL_POINTS);
    if (m_targetsDirty)
        BindTargets();
    if (m_viewportDirty)
        ApplyViewport();
    if (m_vertexShader || m_pixelShader)
    {
        if (!PrepareProgram())
            return false;
    }
    else if (m_currentProgram)
    {
        glUseProgram(0);
        m_currentProgram = 0;
        m_program = nullptr;
    }
    if (!m_vertexShader)
        PrepareFixedFunctionVertex();
    if (!m_pixelShader)
        PrepareFixedFunctionPixel();
    else if (!m_vertexShader)
        PrepareFixedFunctionTexCoords();
    return BindVertexInput();
}

sProgramVariant cDevice::CurrentVariant(bool pixelProgram) const
{
    const DWORD* rs = m_state.renderStates;
    sProgramVariant variant;
    if (pixelProgram && rs[D3DRS_FOGENABLE])
        variant.fogMode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
    return variant;
}

bool cDevice::PrepareProgram()
{
    const DWORD* rs = m_state.renderStates;
    const sProgramVariant variant = CurrentVariant(m_pixelShader != nullptr);
    std::string error;
    cGLProgram* program = m_programs.Get(m_vertexShader ? &m_vertexShader->Blob() : nullptr,
                                         m_pixelShader ? &m_pixelShader->Blob() : nullptr, variant, error);
    if (!program)
    {
        if (!m_programWarned)
            std::fprintf(stderr, "Direct3D 9: cannot link shaders: %s\n", error.c_str());
        m_programWarned = true;
        return false;
    }
    if (program->Id() != m_currentProgram)
    {
        glUseProgram(program->Id());
        m_currentProgram = program->Id();
        if (program->WritesPointSize())
            glEnable(GL_PROGRAM_POINT_SIZE);
        else
            glDisable(GL_PROGRAM_POINT_SIZE);
    }
    m_program = program;
    uint64_t& sent = m_programUniformsSent[program];
    if (sent != m_programUniformGeneration)
    {
        sent = m_programUniformGeneration;
        const sProgramUniforms& u = program->Uniforms();
        const D3DVIEWPORT9& vp = m_state.viewport;
        if (u.posFixup >= 0)
            glUniform4f(u.posFixup, 1.f / static_cast<float>(vp.Width ? vp.Width : 1),
                        1.f / static_cast<float>(vp.Height ? vp.Height : 1), -1.f, 0.f);
        if (u.clipPlanes >= 0)
        {
            // Disabled planes get zero vectors, so they never clip.
            float planes[kClipPlanes][4] = {};
            for (DWORD i = 0; i < kClipPlanes; ++i)
                if (rs[D3DRS_CLIPPLANEENABLE] & (1u << i))
                    std::memcpy(planes[i], m_state.clipPlanes[i], sizeof planes[i]);
            glUniform4fv(u.clipPlanes, kClipPlanes, &planes[0][0]);
        }
        if (u.fogColor >= 0)
        {
            float color[4];
            ColorToFloats(rs[D3DRS_FOGCOLOR], color);
            glUniform4fv(u.fogColor, 1, color);
        }
        if (u.fogParams >= 0)
            glUniform4f(u.fogParams, DwordToFloat(rs[D3DRS_FOGSTART]), DwordToFloat(rs[D3DRS_FOGEND]),
                        DwordToFloat(rs[D3DRS_FOGDENSITY]), 0.f);
        if (u.alphaRef >= 0)
            glUniform1f(u.alphaRef, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.f);
    }
    program->UploadConstants(&m_vertexConstants, &m_pixelConstants);
    program->UploadSamplers(m_vertexShader ? &m_vertexShader->Samplers() : nullptr,
                            m_pixelShader ? &m_pixelShader->Samplers() : nullptr);
    return true;
}

void cDevice::PrepareFixedFunctionVertex()
{
    if (m_lightsDirty)
    {
        glMatrixMode(GL_MODELVIEW);
        LoadMatrix(m_state.view);
        ApplyLightsAndClipPlanes(m_state);
        m_lightsDirty = false;
        m_transformsDirty = true;
    }
    if (m_transformsDirty)
    {
        // Clip space: y flipped (row 0 at the top) and moved by half a pixel,
        // so pixel centres fall where Direct3D puts them.
        const D3DVIEWPORT9& vp = m_state.viewport;
        D3DMATRIX fixup = IdentityMatrix();
        fixup._22 = -1.f;
        fixup._41 = 1.f / static_cast<float>(vp.Width ? vp.Width : 1);
        fixup._42 = 1.f / static_cast<float>(vp.Height ? vp.Height : 1);
        glMatrixMode(GL_PROJECTION);
        LoadMatrix(MultiplyMatrices(m_state.projection, fixup));
        glMatrixMode(GL_MODELVIEW);
        LoadMatrix(MultiplyMatrices(m_state.world, m_state.view));
        m_transformsDirty = false;
    }
    if (m_materialDirty)
    {
        ApplyMaterial(m_state.material, m_state.renderStates[D3DRS_SPECULARENABLE] != 0);
        m_materialDirty = false;
    }
}

void cDevice::PrepareFixedFunctionPixel()
{
    if (m_stagesDirty)
    {
        GLenum targets[kTextureStages];
        for (DWORD s = 0; s < kTextureStages; ++s)
        {
            cTextureBinding* binding = m_textures[s] ? TextureBindingOf(m_textures[s]) : nullptr;
            targets[s] = binding ? binding->Storage().Target() : GL_NONE;
        }
        const sStageSetup previous = m_stageSetup;
        ApplyTextureStages(m_state, targets, m_stageSetup);
        m_stagesDirty = false;
        m_textureTransformsDirty = true;
        // The vertex arrays follow the texture coordinate sets the units read.
        if (previous.activeUnits != m_stageSetup.activeUnits ||
            std::memcmp(previous.texcoordSet, m_stageSetup.texcoordSet, sizeof previous.texcoordSet) != 0)
            ++m_stageGeneration;
    }
    if (m_textureTransformsDirty && !m_vertexShader)
    {
        ApplyTextureTransforms(m_state, m_stageSetup.activeUnits);
        m_textureTransformsDirty = false;
    }
}

void cDevice::PrepareFixedFunctionTexCoords()
{
    // Fixed-function vertices feed a pixel program every texture coordinate
    // output: output i is the set TEXCOORDINDEX of stage i names.
    sStageSetup routing{};
    routing.activeUnits = kTextureStages;
    for (DWORD s = 0; s < kTextureStages; ++s)
    {
        const DWORD index = m_state.stageStates[s][D3DTSS_TEXCOORDINDEX];
        routing.texcoordSet[s] = (index & 0xFFFF0000) == D3DTSS_TCI_PASSTHRU ? static_cast<int>(index & 0xFFFF) : -1;
    }
    if (routing.activeUnits != m_stageSetup.activeUnits ||
        std::memcmp(routing.texcoordSet, m_stageSetup.texcoordSet, sizeof routing.texcoordSet) != 0)
    {
        m_stageSetup = routing;
        ++m_stageGeneration;
        // The combiners are set up again when fixed-function pixels return.
        m_stagesDirty = true;
        m_textureTransformsDirty = true;
    }
    if (m_textureTransformsDirty || m_stagesDirty)
    {
        ApplyTextureTransforms(m_state, kTextureStages);
        m_textureTransformsDirty = false;
    }
}

void cDevice::PrepareColorMaterial(bool hasColor)
{
    const DWORD* rs = m_state.renderStates;
    GLenum mode = GL_NONE;
    if (rs[D3DRS_LIGHTING] && rs[D3DRS_COLORVERTEX] && hasColor)
    {
        const bool diffuse = rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
        const bool ambient = rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
        if (diffuse && ambient)
            mode = GL_AMBIENT_AND_DIFFUSE;
        else if (diffuse)
            mode = GL_DIFFUSE;
        else if (ambient)
            mode = GL_AMBIENT;
        else if (rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1)
            mode = GL_EMISSION;
    }
    if (m_colorMaterial == static_cast<int>(mode))
        return;
    glDisable(GL_COLOR_MATERIAL);
    ApplyMaterial(m_state.material, rs[D3DRS_SPECULARENABLE] != 0);
    if (mode != GL_NONE)
    {
        glColorMaterial(GL_FRONT_AND_BACK, mode);
        glEnable(GL_COLOR_MATERIAL);
    }
    m_colorMaterial = static_cast<int>(mode);
}

// ---------------------------------------------------------------------------
// Vertex arrays
// ---------------------------------------------------------------------------

bool cDevice::BindVertexInput()
{
    const cVertexDeclaration* declaration = m_declaration;
    if (!declaration)
        return false;
    const bool program = m_vertexShader != nullptr;
    if (!program)
        PrepareColorMaterial(declaration->Find(D3DDECLUSAGE_COLOR, 0) != nullptr);
    sInputKey key;
    key.declaration = declaration->Id();
    key.program = program;
    key.stageGeneration = program ? 0 : m_stageGeneration;
    for (DWORD i = 0; i < kStreams; ++i)
    {
        key.buffers[i] = m_streams[i].name;
        key.offsets[i] = m_streams[i].offset;
        key.strides[i] = m_streams[i].stride;
    }
    if (m_inputValid && key == m_inputKey)
        return m_inputHasPosition;

    uint32_t clientMask = 0, attribMask = 0;
    for (const D3DVERTEXELEMENT9& e : declaration->Elements())
    {
        const sStream& stream = m_streams[e.Stream];
        if (!stream.name)
            continue;
        sAttribFormat format;
        if (!AttribFormat(e.Type, format))
            continue;
        glBindBuffer(GL_ARRAY_BUFFER, stream.name);
        const void* pointer = reinterpret_cast<const void*>(static_cast<uintptr_t>(stream.offset) + e.Offset);
        const GLsizei stride = static_cast<GLsizei>(stream.stride);
        if (program)
        {
            const int location = AttribLocationForUsage(e.Usage, e.UsageIndex);
            if (location < 0)
                continue;
            glVertexAttribPointer(static_cast<GLuint>(location), format.size, format.type, format.normalized, stride,
                                  pointer);
            attribMask |= 1u << location;
            continue;
        }
        if ((e.Usage == D3DDECLUSAGE_POSITION || e.Usage == D3DDECLUSAGE_POSITIONT) && e.UsageIndex == 0 &&
            format.size >= 2 && format.size <= 4)
        {
            glVertexPointer(format.size, format.type, stride, pointer);
            clientMask |= kVertexArray;
        }
        else if (e.Usage == D3DDECLUSAGE_NORMAL && e.UsageIndex == 0 && format.size >= 3)
        {
            glNormalPointer(format.type, stride, pointer);
            clientMask |= kNormalArray;
        }
        else if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 0)
        {
            glColorPointer(format.size, format.type, stride, pointer);
            clientMask |= kColorArray;
        }
        else if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 1 && (format.size == GL_BGRA || format.size == 3))
        {
            glSecondaryColorPointer(format.size, format.type, stride, pointer);
            clientMask |= kSecondaryColorArray;
        }
        else if (e.Usage == D3DDECLUSAGE_TEXCOORD && format.size <= 4)
        {
            for (DWORD unit = 0; unit < m_stageSetup.activeUnits; ++unit)
            {
                if (m_stageSetup.texcoordSet[unit] != e.UsageIndex)
                    continue;
                glClientActiveTexture(GL_TEXTURE0 + unit);
                glTexCoordPointer(format.size, format.type, stride, pointer);
                clientMask |= kTexCoordArray0 << unit;
            }
        }
    }
    DisableUnusedArrays(clientMask, attribMask);
    if (!program)
    {
        // Direct3D's values for what the vertices lack.
        if (!(clientMask & kColorArray))
            glColor4f(1.f, 1.f, 1.f, 1.f);
        if (!(clientMask & kNormalArray))
            glNormal3f(0.f, 0.f, 0.f);
        if (!(clientMask & kSecondaryColorArray))
            glSecondaryColor3f(0.f, 0.f, 0.f);
        for (DWORD unit = 0; unit < m_stageSetup.activeUnits; ++unit)
            if (!(clientMask & (kTexCoordArray0 << unit)))
                glMultiTexCoord4f(GL_TEXTURE0 + unit, 0.f, 0.f, 0.f, 1.f);
    }
    glClientActiveTexture(GL_TEXTURE0);
    m_inputKey = key;
    m_inputValid = true;
    m_inputHasPosition = program ? (attribMask & 1u) != 0 : (clientMask & kVertexArray) != 0;
    return m_inputHasPosition;
}

void cDevice::DisableUnusedArrays(uint32_t clientMask, uint32_t attribMask)
{
    const uint32_t clientChanged = m_enabledClientArrays ^ clientMask;
    for (uint32_t bits = clientChanged; bits; bits &= bits - 1)
    {
        const uint32_t bit = bits & (~bits + 1);
        SetClientArray(bit, (clientMask & bit) != 0);
    }
    m_enabledClientArrays = clientMask;
    const uint32_t attribChanged = m_enabledAttribs ^ attribMask;
    for (uint32_t location = 0; location < 16; ++location)
    {
        if (!(attribChanged & (1u << location)))
            continue;
        if (attribMask & (1u << location))
            glEnableVertexAttribArray(location);
        else
            glDisableVertexAttribArray(location);
    }
    m_enabledAttribs = attribMask;
}

} // namespace quorbel::d3d
