/*
 * Turns Direct3D 9 device state into the keys that select generated fixed-function GLSL, and into
 * the uniform values that feed that code. InputsOf reads a vertex declaration, and FogSetupOf
 * decides where fog comes from. MakeVertexKey and MakePixelKey then combine the state, those
 * inputs and the fog result into keys. FindFixedUniforms and SetFixedSamplers prepare a linked
 * program, after which UploadFixedGroup pushes one group of values with glProgramUniform, so the
 * program does not have to be bound. Locations start at -1 and every upload skips -1, so a program
 * whose uniforms were never looked up receives nothing.
 */
#include "fixed_function.h"

#include "d3dx9.h"
#include "gl_translate.h"
#include "vertex_declaration.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorbel::d3d {
namespace {

// The lights that light vertices: enabled ones in index order.
template <class tVisit>
void ForActiveLights(const sDeviceState& state, tVisit visit)
{
    // Slots count only enabled lights, so enabled lights at indices 0 and 5 land in slots 0 and 1.
    DWORD slot = 0;
    for (const auto& [index, light] : state.lights)
    {
        if (!light.enabled)
            continue;
        // Stops at kMaxActiveLights (8), so slot numbers stay inside the per-light arrays and any
        // ninth enabled light is ignored.
        if (slot == kMaxActiveLights)
            break;
        // MakeVertexKey and UploadLights both number lights through this visitor, so key.lights[i]
        // and uniform element i describe the same light.
        visit(slot++, light.light);
    }
}

// arg 0, 1 and 2 stand for ARG0, ARG1 and ARG2. DISABLE reads nothing, and only MULTIPLYADD and
// LERP read ARG0. Every other operation reads ARG1 and ARG2, the select operations just one of
// them.
bool ReadsArgument(DWORD op, int arg)
{
    switch (op)
    {
    case D3DTOP_DISABLE: return false;
    case D3DTOP_SELECTARG1: return arg == 1;
    case D3DTOP_SELECTARG2: return arg == 2;
    case D3DTOP_MULTIPLYADD:
    case D3DTOP_LERP: return true;
    default: return arg != 0;
    }
}

// The two blend-by-texture-alpha operations read the texel even when no argument names it. Masking
// with D3DTA_SELECTMASK means a complemented or replicated texture argument still counts as a
// texture read.
bool ReadsTexture(DWORD op, const DWORD args[3])
{
    if (op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM)
        return true;
    for (int i = 0; i < 3; ++i)
        if (ReadsArgument(op, i) && (args[i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE)
            return true;
    return false;
}

// Accepts SELECTARG1 through LERP, leaving out premodulate and the two bump-map operations.
// DISABLE lies below SELECTARG1, so it is also rejected.
bool Implemented(DWORD op)
{
    return op >= D3DTOP_SELECTARG1 && op <= D3DTOP_LERP && op != D3DTOP_PREMODULATE && op != D3DTOP_BUMPENVMAP &&
           op != D3DTOP_BUMPENVMAPLUMINANCE;
}

// One side of a stage: an operation the code can do, with the arguments it
// reads (others 0). A stage without a texture that reads one, and an
// operation that is not there, pass the current value through.
void SetSide(DWORD op, const DWORD args[3], bool hasTexture, uint8_t& keyOp, uint8_t keyArgs[3])
{
    // The fallback is SELECTARG1 of CURRENT, which leaves the running value unchanged.
    if (!Implemented(op) || (!hasTexture && ReadsTexture(op, args)))
    {
        keyOp = D3DTOP_SELECTARG1;
        keyArgs[0] = keyArgs[2] = 0;
        keyArgs[1] = D3DTA_CURRENT;
        return;
    }
    keyOp = static_cast<uint8_t>(op);
    for (int i = 0; i < 3; ++i)
        keyArgs[i] = ReadsArgument(op, i) ? static_cast<uint8_t>(args[i] & 0x3F) : 0;
}

// With COLORVERTEX off, the material always supplies the colour. COLOR1 is honoured only if the
// vertices carry COLOR0, and COLOR2 only if they carry COLOR1. For example, DIFFUSEMATERIALSOURCE
// = D3DMCS_COLOR2 on vertices without a second colour resolves to D3DMCS_MATERIAL.
uint8_t MaterialSource(const DWORD* rs, D3DRENDERSTATETYPE state, const sVertexInputs& inputs)
{
    if (!rs[D3DRS_COLORVERTEX])
        return D3DMCS_MATERIAL;
    const DWORD source = rs[state];
    if ((source == D3DMCS_COLOR1 && inputs.color0) || (source == D3DMCS_COLOR2 && inputs.color1))
        return static_cast<uint8_t>(source);
    return D3DMCS_MATERIAL;
}

// A location of -1 means the uniform is absent from the program, so nothing is sent. count is the
// number of vec4 values read from values.
void Upload4(GLuint program, GLint location, const float* values, GLsizei count = 1)
{
    if (location >= 0)
        glProgramUniform4fv(program, location, count, values);
}

// With GL_FALSE, each Direct3D row becomes a GLSL column, so the GLSL matrix is the transpose.
// GLSL's M * v therefore equals Direct3D's row-vector v * M.
void UploadMatrix(GLuint program, GLint location, const D3DMATRIX& m)
{
    if (location >= 0)
        glProgramUniformMatrix4fv(program, location, 1, GL_FALSE, &m.m[0][0]);
}

// Cofactors of the upper 3x3 over the determinant: the inverse transpose,
// which carries normals (row vectors) as the matrix carries points.
void NormalMatrix(const D3DMATRIX& m, float out[9])
{
    // c[0..2] are the cofactors of the first row, which is why the determinant below is the first
    // row dotted with them.
    const float c[9] = {m._22 * m._33 - m._23 * m._32, m._23 * m._31 - m._21 * m._33, m._21 * m._32 - m._22 * m._31,
                        m._13 * m._32 - m._12 * m._33, m._11 * m._33 - m._13 * m._31, m._12 * m._31 - m._11 * m._32,
                        m._12 * m._23 - m._13 * m._22, m._13 * m._21 - m._11 * m._23, m._11 * m._22 - m._12 * m._21};
    const float determinant = m._11 * c[0] + m._12 * c[1] + m._13 * c[2];
    // A near-zero determinant keeps the raw cofactors instead of dividing into infinities. For a
    // uniform scale of 2, the cofactors are 4 on the diagonal and the determinant is 8, so the
    // output diagonal is 0.5, which is why normalisation of normals matters under scaling.
    const float scale = std::fabs(determinant) > 1e-30f ? 1.f / determinant : 1.f;
    for (int i = 0; i < 9; ++i)
        out[i] = c[i] * scale;
}

void Color(const D3DCOLORVALUE& c, float* out)
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

void UploadModelView(GLuint program, const sFixedUniforms& u, const sDeviceState& state)
{
    // The normal matrix comes from the combined world-view, so normals live in the same eye space
    // as the light positions and directions that UploadLights transforms by the view alone.
    const D3DMATRIX worldView = MultiplyMatrices(state.world, state.view);
    UploadMatrix(program, u.worldView, worldView);
    if (u.normalMatrix >= 0)
    {
        float normal[9];
        NormalMatrix(worldView, normal);
        glProgramUniformMatrix3fv(program, u.normalMatrix, 1, GL_FALSE, normal);
    }
}

void UploadProjection(GLuint program, const sFixedUniforms& u, const sDeviceState& state)
{
    // Clip space: y flipped (row 0 at the top) and moved by half a pixel, so
    // pixel centres fall where Direct3D puts them.
    const D3DVIEWPORT9& vp = state.viewport;
    // A zero-sized viewport is treated as 1 pixel, which keeps the divisions below finite.
    const float width = static_cast<float>(vp.Width ? vp.Width : 1), height = static_cast<float>(vp.Height ? vp.Height : 1);
    D3DMATRIX fixup = IdentityMatrix();
    fixup._22 = -1.f;
    // Row 3 adds w/width to x and w/height to y. After the divide by w, that is a shift of 1/width
    // in NDC, which is half a pixel: with a width of 640, one pixel spans 2/640.
    fixup._41 = 1.f / width;
    fixup._42 = 1.f / height;
    UploadMatrix(program, u.projection, MultiplyMatrices(state.projection, fixup));
    // Offset and pixel-to-NDC scale for the generated pretransformed path, which computes (p.xy +
    // 0.5 - xy) * zw - 1.
    const float viewport[4] = {static_cast<float>(vp.X), static_cast<float>(vp.Y), 2.f / width, 2.f / height};
    Upload4(program, u.viewport, viewport);
    const float depth = vp.MaxZ - vp.MinZ;
    // Stores MinZ and 1/(MaxZ - MinZ), so z maps to (z - MinZ) * y. With MinZ 0.25 and MaxZ 0.75,
    // a z of 0.5 gives 0.5. An empty or inverted range gives a scale of 0.
    const float depthRange[4] = {vp.MinZ, depth > 0.f ? 1.f / depth : 0.f, 0.f, 0.f};
    Upload4(program, u.depthRange, depthRange);
}

void UploadLights(GLuint program, const sFixedUniforms& u, const sDeviceState& state)
{
    // Zero-initialised, so slots without an enabled light upload zeros.
    float position[kMaxActiveLights][4] = {}, direction[kMaxActiveLights][4] = {};
    float diffuse[kMaxActiveLights][4] = {}, specular[kMaxActiveLights][4] = {}, ambient[kMaxActiveLights][4] = {};
    float attenuation[kMaxActiveLights][4] = {}, spot[kMaxActiveLights][4] = {};
    const D3DMATRIX& v = state.view;
    ForActiveLights(state, [&](DWORD i, const D3DLIGHT9& l) {
        const D3DVECTOR& p = l.Position;
        for (int c = 0; c < 3; ++c)
            position[i][c] = p.x * v.m[0][c] + p.y * v.m[1][c] + p.z * v.m[2][c] + v.m[3][c];
        position[i][3] = 1.f;
        const D3DVECTOR& d = l.Direction;
        float eye[3];
        for (int c = 0; c < 3; ++c)
            eye[c] = d.x * v.m[0][c] + d.y * v.m[1][c] + d.z * v.m[2][c];
        const float length = std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2]);
        // Directional lights keep the way towards the light, spot lights their own.
        const float sign = l.Type == D3DLIGHT_DIRECTIONAL ? -1.f : 1.f;
        // A zero-length direction stays zero instead of becoming NaN.
        for (int c = 0; c < 3; ++c)
            direction[i][c] = length > 0.f ? sign * eye[c] / length : 0.f;
        Color(l.Diffuse, diffuse[i]);
        Color(l.Specular, specular[i]);
        Color(l.Ambient, ambient[i]);
        // Three zero factors would make the shader's denominator zero, so the constant factor
        // becomes 1, meaning no falloff.
        const bool none = l.Attenuation0 == 0.f && l.Attenuation1 == 0.f && l.Attenuation2 == 0.f;
        attenuation[i][0] = none ? 1.f : l.Attenuation0;
        attenuation[i][1] = l.Attenuation1;
        attenuation[i][2] = l.Attenuation2;
        // The range travels in .w; the shader gives zero attenuation once the distance exceeds it.
        attenuation[i][3] = l.Range;
        // Theta and Phi are full cone angles, so their halves are used. The shader compares its
        // rho against these cosines, and a Theta of pi/2 gives cos(pi/4) ≈ 0.707.
        spot[i][0] = std::cos(l.Theta * 0.5f);
        spot[i][1] = std::cos(l.Phi * 0.5f);
        spot[i][2] = l.Falloff;
    });
    // The full kMaxActiveLights array is sent each time, so a slot whose light was turned off gets
    // overwritten with zeros.
    Upload4(program, u.lightPosition, &position[0][0], kMaxActiveLights);
    Upload4(program, u.lightDirection, &direction[0][0], kMaxActiveLights);
    Upload4(program, u.lightDiffuse, &diffuse[0][0], kMaxActiveLights);
    Upload4(program, u.lightSpecular, &specular[0][0], kMaxActiveLights);
    Upload4(program, u.lightAmbient, &ambient[0][0], kMaxActiveLights);
    Upload4(program, u.lightAttenuation, &attenuation[0][0], kMaxActiveLights);
    Upload4(program, u.lightSpot, &spot[0][0], kMaxActiveLights);
}

void UploadMaterial(GLuint program, const sFixedUniforms& u, const sDeviceState& state)
{
    const D3DMATERIAL9& m = state.material;
    float colors[4][4];
    Color(m.Diffuse, colors[0]);
    Color(m.Ambient, colors[1]);
    Color(m.Specular, colors[2]);
    Color(m.Emissive, colors[3]);
    // The order diffuse, ambient, specular, emissive gives indices 0 to 3, which MaterialColor in
    // the generated code uses.
    Upload4(program, u.material, &colors[0][0], 4);
    if (u.power >= 0)
        glProgramUniform1f(program, u.power, m.Power);
    float ambient[4];
    // D3DRS_AMBIENT is a packed colour, expanded to four floats for the global ambient term.
    ColorToFloats(state.renderStates[D3DRS_AMBIENT], ambient);
    Upload4(program, u.ambient, ambient);
}

void UploadClipPlanes(GLuint program, const sFixedUniforms& u, const sDeviceState& state)
{
    // World-space planes carried into eye space; disabled ones never clip.
    float planes[kClipPlanes][4] = {};
    D3DXMATRIX inverse;
    const D3DXMATRIX view(state.view);
    // D3DXMatrixInverse fails on a singular view, and identity is then used so the planes stay
    // finite.
    if (!D3DXMatrixInverse(&inverse, nullptr, &view))
        D3DXMatrixIdentity(&inverse);
    for (DWORD p = 0; p < kClipPlanes; ++p)
    {
        // Disabled planes stay zero, so their clip distance is 0, which OpenGL does not clip.
        if (!(state.renderStates[D3DRS_CLIPPLANEENABLE] & (1u << p)))
            continue;
        const float* plane = state.clipPlanes[p];
        // For an eye point e = w V, w·P equals e·(V⁻¹P), so each eye-space plane is V⁻¹ times the
        // world-space plane as a column.
        for (int i = 0; i < 4; ++i)
            planes[p][i] = inverse.m[i][0] * plane[0] + inverse.m[i][1] * plane[1] + inverse.m[i][2] * plane[2] +
                           inverse.m[i][3] * plane[3];
    }
    Upload4(program, u.clipPlanes, &planes[0][0], kClipPlanes);
}

void UploadFog(GLuint program, const sFixedUniforms& u, const sDeviceState& state)
{
    const DWORD* rs = state.renderStates;
    // These render states hold float bits in their DWORDs. The layout x = start, y = end, z =
    // density is what FogFactor reads.
    const float params[4] = {DwordToFloat(rs[D3DRS_FOGSTART]), DwordToFloat(rs[D3DRS_FOGEND]),
                             DwordToFloat(rs[D3DRS_FOGDENSITY]), 0.f};
    Upload4(program, u.fogParams, params);
    float color[4];
    ColorToFloats(rs[D3DRS_FOGCOLOR], color);
    Upload4(program, u.fogColor, color);
}

void UploadPoints(GLuint program, const sFixedUniforms& u, const sDeviceState& state)
{
    const DWORD* rs = state.renderStates;
    // The minimum is kept at 0 or above, and the maximum at least the minimum, so the shader's
    // clamp always has min <= max. A minimum of 4 with a maximum of 2 gives the range [4, 4].
    const float minimum = std::max(DwordToFloat(rs[D3DRS_POINTSIZE_MIN]), 0.f);
    const float point[4] = {DwordToFloat(rs[D3DRS_POINTSIZE]), minimum,
                            std::max(DwordToFloat(rs[D3DRS_POINTSIZE_MAX]), minimum), 0.f};
    Upload4(program, u.point, point);
    const float scale[4] = {DwordToFloat(rs[D3DRS_POINTSCALE_A]), DwordToFloat(rs[D3DRS_POINTSCALE_B]),
                            DwordToFloat(rs[D3DRS_POINTSCALE_C]), static_cast<float>(state.viewport.Height)};
    Upload4(program, u.pointScale, scale);
}

void UploadStages(GLuint program, const sFixedUniforms& u, const sDeviceState& state)
{
    float factor[4];
    ColorToFloats(state.renderStates[D3DRS_TEXTUREFACTOR], factor);
    Upload4(program, u.textureFactor, factor);
    float constants[kTextureStages][4];
    for (DWORD s = 0; s < kTextureStages; ++s)
        ColorToFloats(state.stageStates[s][D3DTSS_CONSTANT], constants[s]);
    Upload4(program, u.constants, &constants[0][0], kTextureStages);
}

} // namespace

bool IsOrthographicProjection(const D3DMATRIX& projection)
{
    // A last column of (0, 0, 0, 1) means w passes through unchanged, so there is no divide by
    // depth.
    return projection._14 == 0.f && projection._24 == 0.f && projection._34 == 0.f && projection._44 == 1.f;
}

sVertexInputs InputsOf(const cVertexDeclaration& declaration)
{
    sVertexInputs inputs;
    for (const D3DVERTEXELEMENT9& e : declaration.Elements())
    {
        sAttribFormat format{};
        // Elements whose type AttribFormat rejects are skipped, as if the vertices lacked them.
        if (!AttribFormat(e.Type, format))
            continue;
        // A GL_BGRA size, used for packed colours, counts as four components.
        const uint8_t components = static_cast<uint8_t>(format.size == GL_BGRA ? 4 : format.size);
        // Only usage index 0 counts as the position, and POSITIONT marks the vertices as already
        // transformed.
        if (e.UsageIndex == 0 && (e.Usage == D3DDECLUSAGE_POSITION || e.Usage == D3DDECLUSAGE_POSITIONT))
        {
            inputs.position = true;
            inputs.pretransformed = e.Usage == D3DDECLUSAGE_POSITIONT;
        }
        else if (e.Usage == D3DDECLUSAGE_NORMAL && e.UsageIndex == 0)
            inputs.normal = true;
        else if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex < 2)
            (e.UsageIndex == 0 ? inputs.color0 : inputs.color1) = true;
        else if (e.Usage == D3DDECLUSAGE_PSIZE && e.UsageIndex == 0)
            inputs.pointSize = true;
        else if (e.Usage == D3DDECLUSAGE_TEXCOORD && e.UsageIndex < kTextureStages)
            inputs.texcoordComponents[e.UsageIndex] = components;
    }
    return inputs;
}

int FixedAttribLocation(uint32_t usage, uint32_t usageIndex)
{
    // The locations match the layout(location) values in the generated vertex code: position 0,
    // size 1, normal 3, colours 4 and 5, and texture sets from 8 up. Anything else, such as COLOR2
    // or a blend weight, gets -1.
    switch (usage)
    {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT: return usageIndex == 0 ? 0 : -1;
    case D3DDECLUSAGE_PSIZE: return usageIndex == 0 ? 1 : -1;
    case D3DDECLUSAGE_NORMAL: return usageIndex == 0 ? 3 : -1;
    case D3DDECLUSAGE_COLOR: return usageIndex < 2 ? 4 + static_cast<int>(usageIndex) : -1;
    case D3DDECLUSAGE_TEXCOORD: return usageIndex < kTextureStages ? 8 + static_cast<int>(usageIndex) : -1;
    default: return -1;
    }
}

sFogSetup FogSetupOf(const sDeviceState& state, bool vertexProgram, bool pretransformed)
{
    const DWORD* rs = state.renderStates;
    sFogSetup fog;
    // With fog disabled, source stays None and both modes stay 0.
    if (!rs[D3DRS_FOGENABLE])
        return fog;
    const DWORD table = rs[D3DRS_FOGTABLEMODE];
    // A table formula (EXP, EXP2 or LINEAR) takes precedence over the per-vertex one.
    if (table >= D3DFOG_EXP && table <= D3DFOG_LINEAR)
    {
        // Eye depth (w) only where the projection is the device's own and
        // perspective; programs and transformed vertices use the depth z.
        fog.tableMode = static_cast<uint8_t>(table);
        fog.source = vertexProgram || pretransformed || IsOrthographicProjection(state.projection) ? eFogSource::DepthZ
                                                                                          : eFogSource::DepthW;
        return fog;
    }
    fog.source = eFogSource::VertexFactor;
    const DWORD vertex = rs[D3DRS_FOGVERTEXMODE];
    // With a vertex program bound, vertexMode stays 0 because the fixed-function vertex code is
    // not generated.
    if (!vertexProgram)
        fog.vertexMode = !pretransformed && vertex >= D3DFOG_EXP && vertex <= D3DFOG_LINEAR ? static_cast<uint8_t>(vertex)
                                                                                         : kFogFromSpecular;
    return fog;
}

sFixedVertexKey MakeVertexKey(const sDeviceState& state, const sVertexInputs& inputs, uint8_t outputs,
                              const sFogSetup& fog)
{
    const DWORD* rs = state.renderStates;
    sFixedVertexKey key;
    key.pretransformed = inputs.pretransformed;
    key.normal = inputs.normal;
    key.color0 = inputs.color0;
    key.color1 = inputs.color1;
    key.pointSize = inputs.pointSize;
    key.fogMode = fog.vertexMode;
    key.outputs = outputs;
    // Lighting, clipping, point scale, range fog, normalisation and local viewer stay 0 for
    // pretransformed vertices, so the lighting branch below is skipped too.
    if (!inputs.pretransformed)
    {
        key.lighting = rs[D3DRS_LIGHTING] != 0;
        key.clipping = rs[D3DRS_CLIPPLANEENABLE] != 0;
        key.pointScale = rs[D3DRS_POINTSCALEENABLE] != 0;
        // Range fog only applies to a per-vertex formula, not to a factor taken from specular
        // alpha.
        key.rangeFog = fog.vertexMode >= D3DFOG_EXP && fog.vertexMode <= D3DFOG_LINEAR && rs[D3DRS_RANGEFOGENABLE];
        key.normalize = rs[D3DRS_NORMALIZENORMALS] != 0;
        key.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
    }
    if (key.lighting)
    {
        key.specular = rs[D3DRS_SPECULARENABLE] != 0;
        key.diffuseSource = MaterialSource(rs, D3DRS_DIFFUSEMATERIALSOURCE, inputs);
        key.ambientSource = MaterialSource(rs, D3DRS_AMBIENTMATERIALSOURCE, inputs);
        key.specularSource = MaterialSource(rs, D3DRS_SPECULARMATERIALSOURCE, inputs);
        key.emissiveSource = MaterialSource(rs, D3DRS_EMISSIVEMATERIALSOURCE, inputs);
        ForActiveLights(state, [&](DWORD i, const D3DLIGHT9& l) { key.lights[i] = static_cast<uint8_t>(l.Type); });
    }
    // Stages outside outputs keep zeroed coordinates, and the generated code writes nothing for
    // them.
    for (DWORD s = 0; s < kTextureStages; ++s)
    {
        if (!(outputs & (1u << s)))
            continue;
        sFixedTexcoord& t = key.texcoords[s];
        const DWORD index = state.stageStates[s][D3DTSS_TEXCOORDINDEX];
        // The high word of TEXCOORDINDEX selects generation, and pretransformed vertices always
        // pass their sets through. For example, D3DTSS_TCI_CAMERASPACENORMAL | 1 gives set 1 with
        // eTexGen::Normal.
        const DWORD generate = inputs.pretransformed ? D3DTSS_TCI_PASSTHRU : index & 0xFFFF0000;
        t.set = static_cast<uint8_t>(index & 0x7);
        // A set index outside the stage range reports 0 components, which the generated code turns
        // into (0, 0, 0, 1).
        t.components = (index & 0xFFFF) < kTextureStages ? inputs.texcoordComponents[index & 0xFFFF] : 0;
        t.texGen = generate == D3DTSS_TCI_CAMERASPACENORMAL     ? eTexGen::Normal
                   : generate == D3DTSS_TCI_CAMERASPACEPOSITION ? eTexGen::Position
                   : generate == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR ? eTexGen::Reflection
                                                                        : eTexGen::None;
        const DWORD count = state.stageStates[s][D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF;
        // Only COUNT1 to COUNT4 apply the texture matrix; DISABLE and pretransformed vertices
        // leave transform at 0.
        if (!inputs.pretransformed && count >= D3DTTFF_COUNT1 && count <= D3DTTFF_COUNT4)
            t.transform = static_cast<uint8_t>(count);
    }
    return key;
}

sFixedPixelKey MakePixelKey(const sDeviceState& state, const tStageTextures& textures, const sFogSetup& fog,
                            bool srgbWrite)
{
    sFixedPixelKey key;
    for (DWORD s = 0; s < kTextureStages; ++s)
    {
        const DWORD* ts = state.stageStates[s];
        // The first stage whose colour operation is disabled ends the chain, and later stages are
        // ignored even if set up.
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE)
            break;
        sFixedStage& stage = key.stage[s];
        stage.texture = textures[s];
        const DWORD colorArgs[3] = {ts[D3DTSS_COLORARG0], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2]};
        const DWORD alphaArgs[3] = {ts[D3DTSS_ALPHAARG0], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2]};
        SetSide(ts[D3DTSS_COLOROP], colorArgs, stage.texture != 0, stage.colorOp, stage.colorArg);
        // An alpha operation cannot be disabled while the colour one is not.
        const DWORD alphaOp = ts[D3DTSS_ALPHAOP] == D3DTOP_DISABLE ? DWORD(D3DTOP_SELECTARG1) : ts[D3DTSS_ALPHAOP];
        // SELECTARG1 on these arguments reads CURRENT, so a disabled alpha side passes the
        // previous alpha through instead of whatever ALPHAARG1 holds.
        const DWORD passArgs[3] = {0, D3DTA_CURRENT, 0};
        SetSide(alphaOp, ts[D3DTSS_ALPHAOP] == D3DTOP_DISABLE ? passArgs : alphaArgs, stage.texture != 0,
                stage.alphaOp, stage.alphaArg);
        // Only a TEMP result goes to the temporary register; every other RESULTARG writes current.
        stage.temp = (ts[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP;
        const DWORD flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
        const DWORD count = flags & 0xFF;
        // Projection applies only to 2D textures with COUNT2 to COUNT4. divide is the last
        // component's index, so COUNT3 | PROJECTED gives 2 and the texture is sampled at .xy / .z.
        if ((flags & D3DTTFF_PROJECTED) && count >= D3DTTFF_COUNT2 && count <= D3DTTFF_COUNT4 && stage.texture == 1)
            stage.divide = static_cast<uint8_t>(count - 1);
        if (!stage.texture)
            stage.divide = 0;
        // stages ends up as one past the last stage processed; stages 0 and 1 enabled with stage 2
        // disabled gives 2.
        key.stages = static_cast<uint8_t>(s + 1);
    }
    // The specular add depends only on the render state, not on whether lighting is on.
    key.specular = state.renderStates[D3DRS_SPECULARENABLE] != 0;
    key.fog = fog.source;
    key.fogMode = fog.tableMode;
    key.srgbWrite = srgbWrite;
    return key;
}

// The mask uses the same bit layout as MakeVertexKey's outputs: bit s is set for an active stage
// that samples a texture.
uint8_t PixelTexcoordStages(const sFixedPixelKey& key)
{
    uint8_t stages = 0;
    for (uint8_t s = 0; s < key.stages; ++s)
        if (key.stage[s].texture)
            stages |= static_cast<uint8_t>(1u << s);
    return stages;
}

void FindFixedUniforms(GLuint program, sFixedUniforms& u)
{
    const std::pair<GLint*, const char*> names[] = {
        {&u.worldView, "d3d_ff_worldview"},
        {&u.projection, "d3d_ff_projection"},
        {&u.normalMatrix, "d3d_ff_normalmatrix"},
        {&u.viewport, "d3d_ff_viewport"},
        {&u.depthRange, "d3d_ff_depthrange"},
        {&u.lightPosition, "d3d_ff_lightposition"},
        {&u.lightDirection, "d3d_ff_lightdirection"},
        {&u.lightDiffuse, "d3d_ff_lightdiffuse"},
        {&u.lightSpecular, "d3d_ff_lightspecular"},
        {&u.lightAmbient, "d3d_ff_lightambient"},
        {&u.lightAttenuation, "d3d_ff_lightattenuation"},
        {&u.lightSpot, "d3d_ff_lightspot"},
        {&u.material, "d3d_ff_material"},
        {&u.power, "d3d_ff_power"},
        {&u.ambient, "d3d_ff_ambient"},
        {&u.textureMatrices, "d3d_ff_texturematrix"},
        {&u.clipPlanes, "d3d_ff_clipplanes"},
        {&u.fogColor, "d3d_fogcolor"},
        {&u.fogParams, "d3d_fogparams"},
        {&u.point, "d3d_ff_point"},
        {&u.pointScale, "d3d_ff_pointscale"},
        {&u.textureFactor, "d3d_ff_texturefactor"},
        {&u.constants, "d3d_ff_constant"},
    };
    // Names must match the declarations in the generated code. Array uniforms are looked up by
    // base name, which OpenGL resolves to element 0, and a name the program lacks yields -1.
    for (const auto& [location, name] : names)
        *location = glGetUniformLocation(program, name);
}

void SetFixedSamplers(GLuint program)
{
    for (DWORD s = 0; s < kTextureStages; ++s)
    {
        // The sampler for stage s is tied to texture unit s, so stage s's texture has to be bound
        // on unit s.
        const std::string name = "d3d_ff_texture" + std::to_string(s);
        const GLint location = glGetUniformLocation(program, name.c_str());
        if (location >= 0)
            glProgramUniform1i(program, location, static_cast<GLint>(s));
    }
}

void UploadFixedGroup(GLuint program, const sFixedUniforms& u, eFixedGroup group, const sDeviceState& state)
{
    switch (group)
    {
    case kGroupModelView: UploadModelView(program, u, state); break;
    case kGroupProjection: UploadProjection(program, u, state); break;
    case kGroupLights: UploadLights(program, u, state); break;
    case kGroupMaterial: UploadMaterial(program, u, state); break;
    case kGroupTextureMatrices:
        if (u.textureMatrices >= 0)
            glProgramUniformMatrix4fv(program, u.textureMatrices, kTextureStages, GL_FALSE, &state.texture[0].m[0][0]);
        break;
    case kGroupClipPlanes: UploadClipPlanes(program, u, state); break;
    case kGroupFog: UploadFog(program, u, state); break;
    case kGroupPoints: UploadPoints(program, u, state); break;
    case kGroupStages: UploadStages(program, u, state); break;
    // kFixedGroups and any other value upload nothing.
    default: break;
    }
}

} // namespace quorbel::d3d
