#include "fixed_function.h"

#include "gl_translate.h"

#include <algorithm>
#include <cmath>

namespace quorbel::d3d {

namespace {

bool ReadsTexture(DWORD arg)
{
    return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
}

// Arguments (arg0, arg1, arg2) the operation reads.
bool OperationReads(DWORD op, int arg)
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

bool StageNeedsMissingTexture(const DWORD* ts, bool hasTexture)
{
    if (hasTexture)
        return false;
    const DWORD colorArgs[3] = {ts[D3DTSS_COLORARG0], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2]};
    const DWORD alphaArgs[3] = {ts[D3DTSS_ALPHAARG0], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2]};
    for (int i = 0; i < 3; ++i)
    {
        if (OperationReads(ts[D3DTSS_COLOROP], i) && ReadsTexture(colorArgs[i]))
            return true;
        if (OperationReads(ts[D3DTSS_ALPHAOP], i) && ReadsTexture(alphaArgs[i]))
            return true;
    }
    return false;
}

GLenum ArgSource(DWORD arg)
{
    switch (arg & D3DTA_SELECTMASK)
    {
    case D3DTA_DIFFUSE:
    case D3DTA_SPECULAR: return GL_PRIMARY_COLOR;
    case D3DTA_TEXTURE: return GL_TEXTURE;
    case D3DTA_TFACTOR:
    case D3DTA_CONSTANT: return GL_CONSTANT;
    default: return GL_PREVIOUS;
    }
}

GLenum ArgOperand(DWORD arg, bool alpha)
{
    const bool complement = (arg & D3DTA_COMPLEMENT) != 0;
    if (alpha || (arg & D3DTA_ALPHAREPLICATE))
        return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

struct sCombine
{
    GLenum mode;
    GLfloat scale;
    DWORD args[3];
    int count;
};

// One side (colour or alpha) of a stage as a GL combiner.
sCombine CombineFor(DWORD op, DWORD arg0, DWORD arg1, DWORD arg2, bool firstStage)
{
    const DWORD current = firstStage ? D3DTA_DIFFUSE : D3DTA_CURRENT;
    switch (op)
    {
    case D3DTOP_DISABLE: return {GL_REPLACE, 1.f, {current, 0, 0}, 1};
    case D3DTOP_SELECTARG1: return {GL_REPLACE, 1.f, {arg1, 0, 0}, 1};
    case D3DTOP_SELECTARG2: return {GL_REPLACE, 1.f, {arg2, 0, 0}, 1};
    case D3DTOP_MODULATE2X: return {GL_MODULATE, 2.f, {arg1, arg2, 0}, 2};
    case D3DTOP_MODULATE4X: return {GL_MODULATE, 4.f, {arg1, arg2, 0}, 2};
    case D3DTOP_ADD:
    case D3DTOP_ADDSMOOTH: return {GL_ADD, 1.f, {arg1, arg2, 0}, 2};
    case D3DTOP_ADDSIGNED: return {GL_ADD_SIGNED, 1.f, {arg1, arg2, 0}, 2};
    case D3DTOP_ADDSIGNED2X: return {GL_ADD_SIGNED, 2.f, {arg1, arg2, 0}, 2};
    case D3DTOP_SUBTRACT: return {GL_SUBTRACT, 1.f, {arg1, arg2, 0}, 2};
    case D3DTOP_BLENDDIFFUSEALPHA:
        return {GL_INTERPOLATE, 1.f, {arg1, arg2, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE}, 3};
    case D3DTOP_BLENDTEXTUREALPHA:
        return {GL_INTERPOLATE, 1.f, {arg1, arg2, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE}, 3};
    case D3DTOP_BLENDFACTORALPHA:
        return {GL_INTERPOLATE, 1.f, {arg1, arg2, D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE}, 3};
    case D3DTOP_BLENDCURRENTALPHA:
        return {GL_INTERPOLATE, 1.f, {arg1, arg2, current | D3DTA_ALPHAREPLICATE}, 3};
    case D3DTOP_DOTPRODUCT3: return {GL_DOT3_RGBA, 1.f, {arg1, arg2, 0}, 2};
    case D3DTOP_LERP: return {GL_INTERPOLATE, 1.f, {arg1, arg2, arg0}, 3};
    default: return {GL_MODULATE, 1.f, {arg1, arg2, 0}, 2};
    }
}

void SetCombine(const sCombine& c, bool alpha, bool firstStage)
{
    static const GLenum kColorSources[3] = {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB};
    static const GLenum kColorOperands[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
    static const GLenum kAlphaSources[3] = {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA};
    static const GLenum kAlphaOperands[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, static_cast<GLint>(c.mode));
    glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, c.scale);
    for (int i = 0; i < c.count; ++i)
    {
        DWORD arg = c.args[i];
        if (firstStage && (arg & D3DTA_SELECTMASK) == D3DTA_CURRENT)
            arg = (arg & ~D3DTA_SELECTMASK) | D3DTA_DIFFUSE;
        glTexEnvi(GL_TEXTURE_ENV, alpha ? kAlphaSources[i] : kColorSources[i], static_cast<GLint>(ArgSource(arg)));
        glTexEnvi(GL_TEXTURE_ENV, alpha ? kAlphaOperands[i] : kColorOperands[i],
                  static_cast<GLint>(ArgOperand(arg, alpha)));
    }
}

void SetUnitTarget(GLenum target)
{
    if (target == GL_TEXTURE_CUBE_MAP)
    {
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_TEXTURE_CUBE_MAP);
    }
    else if (target == GL_TEXTURE_2D)
    {
        glDisable(GL_TEXTURE_CUBE_MAP);
        glEnable(GL_TEXTURE_2D);
    }
    else
    {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_CUBE_MAP);
    }
}

void SetTexGen(DWORD mode)
{
    const GLenum coords[3] = {GL_S, GL_T, GL_R};
    const GLenum caps[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
    GLint glMode = 0;
    switch (mode)
    {
    case D3DTSS_TCI_CAMERASPACENORMAL: glMode = GL_NORMAL_MAP; break;
    case D3DTSS_TCI_CAMERASPACEPOSITION: glMode = GL_EYE_LINEAR; break;
    case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR: glMode = GL_REFLECTION_MAP; break;
    case D3DTSS_TCI_SPHEREMAP: glMode = GL_SPHERE_MAP; break;
    default: break;
    }
    for (int i = 0; i < 3; ++i)
    {
        const bool on = glMode != 0 && !(glMode == GL_SPHERE_MAP && i == 2);
        if (on)
        {
            glTexGeni(coords[i], GL_TEXTURE_GEN_MODE, glMode);
            glEnable(caps[i]);
        }
        else
        {
            glDisable(caps[i]);
        }
    }
}

} // namespace

void ApplyTextureStages(const sDeviceState& state, const GLenum targets[kTextureStages], sStageSetup& setup)
{
    float factor[4];
    ColorToFloats(state.renderStates[D3DRS_TEXTUREFACTOR], factor);
    DWORD units = 0;
    for (DWORD s = 0; s < kTextureStages; ++s)
    {
        const DWORD* ts = state.stageStates[s];
        setup.texcoordSet[s] = -1;
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE || targets[s] == GL_NONE ||
            StageNeedsMissingTexture(ts, targets[s] != GL_NONE))
            break;
        glActiveTexture(GL_TEXTURE0 + s);
        SetUnitTarget(targets[s]);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
        const bool first = s == 0;
        SetCombine(CombineFor(ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG0], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2],
                              first),
                   false, first);
        SetCombine(CombineFor(ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG0], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2],
                              first),
                   true, first);
        const DWORD index = ts[D3DTSS_TEXCOORDINDEX];
        SetTexGen(index & 0xFFFF0000);
        if ((index & 0xFFFF0000) == D3DTSS_TCI_PASSTHRU)
            setup.texcoordSet[s] = static_cast<int>(index & 0xFFFF);
        ++units;
    }
    for (DWORD s = units; s < kTextureStages; ++s)
    {
        setup.texcoordSet[s] = -1;
        glActiveTexture(GL_TEXTURE0 + s);
        SetUnitTarget(GL_NONE);
        SetTexGen(0);
    }
    glActiveTexture(GL_TEXTURE0);
    setup.activeUnits = units;
}

void ApplyTextureTransforms(const sDeviceState& state, DWORD activeUnits)
{
    glMatrixMode(GL_TEXTURE);
    for (DWORD s = 0; s < activeUnits; ++s)
    {
        glActiveTexture(GL_TEXTURE0 + s);
        const DWORD flags = state.stageStates[s][D3DTSS_TEXTURETRANSFORMFLAGS];
        if ((flags & 0xFF) == D3DTTFF_DISABLE)
        {
            glLoadIdentity();
            continue;
        }
        // Two-component coordinates enter as (u, v, 1) on Direct3D but as
        // (s, t, 0, 1) on GL: the translation row moves from 3 to 4.
        const DWORD count = flags & 0xFF;
        D3DMATRIX m = state.texture[s];
        if (count == D3DTTFF_COUNT2 && (state.stageStates[s][D3DTSS_TEXCOORDINDEX] & 0xFFFF0000) == 0)
        {
            for (int j = 0; j < 4; ++j)
            {
                m.m[3][j] = state.texture[s].m[2][j];
                m.m[2][j] = 0.f;
            }
        }
        // GL divides by q: q is the last counted component when projected, else 1.
        for (int i = 0; i < 4; ++i)
        {
            if (flags & D3DTTFF_PROJECTED)
                m.m[i][3] = count >= 1 && count <= 4 ? m.m[i][count - 1] : m.m[i][3];
            else
                m.m[i][3] = i == 3 ? 1.f : 0.f;
        }
        LoadMatrix(m);
    }
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_MODELVIEW);
}

void ApplyLightsAndClipPlanes(const sDeviceState& state)
{
    static const float kBlack[4] = {0.f, 0.f, 0.f, 1.f};
    GLint maxLights = 8;
    for (GLint i = 0; i < maxLights; ++i)
    {
        const GLenum light = GL_LIGHT0 + static_cast<GLenum>(i);
        const auto it = state.lights.find(static_cast<DWORD>(i));
        // A point or spot light reaches no vertex beyond its range (so none
        // with range 0), its ambient part included.
        const D3DLIGHT9* l0 = it != state.lights.end() && it->second.enabled ? &it->second.light : nullptr;
        if (!l0 || (l0->Type != D3DLIGHT_DIRECTIONAL && !(l0->Range > 0.f)))
        {
            glDisable(light);
            continue;
        }
        const D3DLIGHT9& l = *l0;
        glLightfv(light, GL_DIFFUSE, &l.Diffuse.r);
        glLightfv(light, GL_AMBIENT, &l.Ambient.r);
        glLightfv(light, GL_SPECULAR, state.renderStates[D3DRS_SPECULARENABLE] ? &l.Specular.r : kBlack);
        if (l.Type == D3DLIGHT_DIRECTIONAL)
        {
            const float toLight[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.f};
            glLightfv(light, GL_POSITION, toLight);
            glLightf(light, GL_SPOT_CUTOFF, 180.f);
            glLightf(light, GL_CONSTANT_ATTENUATION, 1.f);
            glLightf(light, GL_LINEAR_ATTENUATION, 0.f);
            glLightf(light, GL_QUADRATIC_ATTENUATION, 0.f);
        }
        else
        {
            const float position[4] = {l.Position.x, l.Position.y, l.Position.z, 1.f};
            glLightfv(light, GL_POSITION, position);
            const bool noAttenuation = l.Attenuation0 == 0.f && l.Attenuation1 == 0.f && l.Attenuation2 == 0.f;
            glLightf(light, GL_CONSTANT_ATTENUATION, noAttenuation ? 1.f : l.Attenuation0);
            glLightf(light, GL_LINEAR_ATTENUATION, l.Attenuation1);
            glLightf(light, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
            if (l.Type == D3DLIGHT_SPOT)
            {
                const float direction[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
                glLightfv(light, GL_SPOT_DIRECTION, direction);
                const float cutoff = std::clamp(l.Phi * 0.5f * 57.29578f, 0.f, 90.f);
                glLightf(light, GL_SPOT_CUTOFF, cutoff);
                glLightf(light, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.f, 128.f));
            }
            else
            {
                glLightf(light, GL_SPOT_CUTOFF, 180.f);
            }
        }
        glEnable(light);
    }
    const DWORD planes = state.renderStates[D3DRS_CLIPPLANEENABLE];
    for (DWORD i = 0; i < kClipPlanes; ++i)
    {
        if (planes & (1u << i))
        {
            const double p[4] = {state.clipPlanes[i][0], state.clipPlanes[i][1], state.clipPlanes[i][2],
                                 state.clipPlanes[i][3]};
            glClipPlane(GL_CLIP_PLANE0 + i, p);
        }
    }
}

void ApplyMaterial(const D3DMATERIAL9& material, bool specularEnabled)
{
    static const float kBlack[4] = {0.f, 0.f, 0.f, 1.f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &material.Diffuse.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &material.Ambient.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &material.Emissive.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specularEnabled ? &material.Specular.r : kBlack);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material.Power, 0.f, 128.f));
}

} // namespace quorbel::d3d
