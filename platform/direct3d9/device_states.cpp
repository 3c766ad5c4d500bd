// cDevice: render, sampler and texture stage states, transforms, lights,
// material, viewport, vertex input and shader bindings.

#include "device.h"

#include "d3d9_object.h"
#include "gl_translate.h"
#include "texture.h"

#include <algorithm>
#include <cstring>

namespace quorbel::d3d {

namespace {

bool IsBlendState(D3DRENDERSTATETYPE state)
{
    // Every blend state is sent to ApplyBlend, which resends the whole blend set-up from the
    // stored states.
    switch (state)
    {
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
    case D3DRS_SEPARATEALPHABLENDENABLE:
    case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA:
    case D3DRS_BLENDOPALPHA: return true;
    default: return false;
    }
}

bool IsStencilState(D3DRENDERSTATETYPE state)
{
    // Relies on each of the two stencil groups having contiguous values in the render state enum.
    return (state >= D3DRS_STENCILENABLE && state <= D3DRS_STENCILWRITEMASK) ||
           (state >= D3DRS_TWOSIDEDSTENCILMODE && state <= D3DRS_CCW_STENCILFUNC);
}

bool IsPointState(D3DRENDERSTATETYPE state)
{
    // These states mark the points group and set the GL point size.
    switch (state)
    {
    case D3DRS_POINTSIZE:
    case D3DRS_POINTSIZE_MIN:
    case D3DRS_POINTSIZE_MAX:
    case D3DRS_POINTSCALEENABLE:
    case D3DRS_POINTSCALE_A:
    case D3DRS_POINTSCALE_B:
    case D3DRS_POINTSCALE_C: return true;
    default: return false;
    }
}

// States that pick the program (the generated fixed-function code, or the
// fog and sRGB variant of a pixel program).
bool SelectsProgram(D3DRENDERSTATETYPE state)
{
    // States listed here only mark the program dirty; SetRenderState still passes them on to
    // ApplyRenderState, so a state like CLIPPLANEENABLE or POINTSCALEENABLE is also applied there.
    switch (state)
    {
    case D3DRS_LIGHTING:
    case D3DRS_SPECULARENABLE:
    case D3DRS_LOCALVIEWER:
    case D3DRS_NORMALIZENORMALS:
    case D3DRS_COLORVERTEX:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
    case D3DRS_FOGENABLE:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
    case D3DRS_RANGEFOGENABLE:
    case D3DRS_POINTSCALEENABLE:
    case D3DRS_CLIPPLANEENABLE:
    case D3DRS_SRGBWRITEENABLE: return true;
    default: return false;
    }
}

void Enable(GLenum cap, bool on)
{
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

} // namespace

// ---------------------------------------------------------------------------
// Render states
// ---------------------------------------------------------------------------

HRESULT cDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // A value equal to the stored one returns before any GL call or dirty marking. Other states
    // are applied to GL at once, not at the next draw.
    if (state < 0 || state >= D3D_RENDERSTATE_COUNT)
        return D3DERR_INVALIDCALL;
    if (m_state.renderStates[state] == value)
        return D3D_OK;
    m_state.renderStates[state] = value;
    if (SelectsProgram(state))
        m_programDirty = true;
    MakeCurrent();
    ApplyRenderState(state);
    return D3D_OK;
}

HRESULT cDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || state < 0 || state >= D3D_RENDERSTATE_COUNT)
        return D3DERR_INVALIDCALL;
    *value = m_state.renderStates[state];
    return D3D_OK;
}

void cDevice::ApplyAllRenderStates()
{
    // Each state is applied whatever its value, so GL comes to match the stored state; states that
    // share a handler, such as the blend ones, run that handler once per state.
    for (int state = 0; state < D3D_RENDERSTATE_COUNT; ++state)
        ApplyRenderState(static_cast<D3DRENDERSTATETYPE>(state));
}

void cDevice::ApplyRenderState(D3DRENDERSTATETYPE state)
{
    const DWORD* rs = m_state.renderStates;
    const DWORD value = rs[state];
    // Grouped states return from their handler before the switch, so none of them reach the cases
    // below.
    if (IsBlendState(state))
        return ApplyBlend();
    if (IsStencilState(state))
        return ApplyStencil();
    if (IsPointState(state))
    {
        Changed(kGroupPoints);
        // Point states also mark the points group, since generated code reads those values.
        return ApplyPointSize();
    }
    switch (state)
    {
    case D3DRS_ZENABLE: Enable(GL_DEPTH_TEST, value != D3DZB_FALSE); break;
    case D3DRS_FILLMODE:
        glPolygonMode(GL_FRONT_AND_BACK,
                      value == D3DFILL_POINT ? GL_POINT : value == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
        break;
    case D3DRS_SHADEMODE: glShadeModel(value == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH); break;
    case D3DRS_ZWRITEENABLE: glDepthMask(value ? GL_TRUE : GL_FALSE); break;
    case D3DRS_ALPHATESTENABLE: Enable(GL_ALPHA_TEST, value != 0); break;
    case D3DRS_ALPHAREF:
    case D3DRS_ALPHAFUNC:
        // ALPHAREF and ALPHAFUNC each resend the pair. The generation bump is needed because
        // programs read the reference as a uniform as well.
        glAlphaFunc(CompareFunc(rs[D3DRS_ALPHAFUNC]), static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.f);
        ++m_programUniformGeneration;
        break;
    case D3DRS_CULLMODE: ApplyCull(); break;
    case D3DRS_ZFUNC: glDepthFunc(CompareFunc(value)); break;
    case D3DRS_TEXTUREFACTOR: Changed(kGroupStages); break;
    case D3DRS_AMBIENT: Changed(kGroupMaterial); break;
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY: Changed(kGroupFog); break;
    case D3DRS_CLIPPLANEENABLE:
        for (DWORD i = 0; i < kClipPlanes; ++i)
            Enable(GL_CLIP_DISTANCE0 + i, (value >> i) & 1);
        Changed(kGroupClipPlanes);
        ++m_programUniformGeneration;
        break;
    case D3DRS_POINTSPRITEENABLE: break; // applied per draw: it only affects point lists
    case D3DRS_MULTISAMPLEANTIALIAS: Enable(GL_MULTISAMPLE, value != 0); break;
    case D3DRS_COLORWRITEENABLE:
        glColorMask((value & D3DCOLORWRITEENABLE_RED) != 0, (value & D3DCOLORWRITEENABLE_GREEN) != 0,
                    (value & D3DCOLORWRITEENABLE_BLUE) != 0, (value & D3DCOLORWRITEENABLE_ALPHA) != 0);
        break;
    case D3DRS_SCISSORTESTENABLE: ApplyScissor(); break;
    case D3DRS_BLENDFACTOR:
    {
        float color[4];
        ColorToFloats(value, color);
        glBlendColor(color[0], color[1], color[2], color[3]);
        break;
    }
    case D3DRS_DEPTHBIAS:
    case D3DRS_SLOPESCALEDEPTHBIAS:
    {
        const float bias = DwordToFloat(rs[D3DRS_DEPTHBIAS]);
        const float slope = DwordToFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
        const bool on = bias != 0.f || slope != 0.f;
        Enable(GL_POLYGON_OFFSET_FILL, on);
        Enable(GL_POLYGON_OFFSET_LINE, on);
        // Offset is on only when either value is non-zero. The slope goes over as the GL factor,
        // and the bias is multiplied by 2^24 (16777216) for GL's units: a bias of −0.00002 gives
        // about −335.5.
        glPolygonOffset(slope, bias * 16777216.f);
        break;
    }
    // States with no case here are only stored and are read where they are used, such as at
    // program selection or uniform upload.
    default: break;
    }
}

void cDevice::ApplyBlend()
{
    const DWORD* rs = m_state.renderStates;
    // The factors and equations are sent even when blending is off, so turning it on later needs
    // no other call.
    Enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
    DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
    // BOTHSRCALPHA and BOTHINVSRCALPHA set both factors and override DESTBLEND: BOTHSRCALPHA gives
    // SRCALPHA and INVSRCALPHA whatever DESTBLEND holds.
    if (src == D3DBLEND_BOTHSRCALPHA)
    {
        src = D3DBLEND_SRCALPHA;
        dst = D3DBLEND_INVSRCALPHA;
    }
    else if (src == D3DBLEND_BOTHINVSRCALPHA)
    {
        src = D3DBLEND_INVSRCALPHA;
        dst = D3DBLEND_SRCALPHA;
    }
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE])
    {
        glBlendFuncSeparate(BlendFactor(src), BlendFactor(dst), BlendFactor(rs[D3DRS_SRCBLENDALPHA]),
                            BlendFactor(rs[D3DRS_DESTBLENDALPHA]));
        glBlendEquationSeparate(BlendEquation(rs[D3DRS_BLENDOP]), BlendEquation(rs[D3DRS_BLENDOPALPHA]));
    }
    else
    {
        // Without separate alpha blending, the colour factors and operation also apply to alpha.
        glBlendFunc(BlendFactor(src), BlendFactor(dst));
        glBlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
    }
}

void cDevice::ApplyStencil()
{
    const DWORD* rs = m_state.renderStates;
    Enable(GL_STENCIL_TEST, rs[D3DRS_STENCILENABLE] != 0);
    // Only the low 8 bits of the reference are used; the read mask and write mask are passed as
    // full 32-bit values.
    const GLint ref = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF);
    const GLuint mask = rs[D3DRS_STENCILMASK];
    // Clockwise faces are GL's front faces (see SetInitialGLState).
    glStencilFuncSeparate(GL_FRONT, CompareFunc(rs[D3DRS_STENCILFUNC]), ref, mask);
    glStencilOpSeparate(GL_FRONT, StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                        StencilOp(rs[D3DRS_STENCILPASS]));
    if (rs[D3DRS_TWOSIDEDSTENCILMODE])
    {
        glStencilFuncSeparate(GL_BACK, CompareFunc(rs[D3DRS_CCW_STENCILFUNC]), ref, mask);
        glStencilOpSeparate(GL_BACK, StencilOp(rs[D3DRS_CCW_STENCILFAIL]), StencilOp(rs[D3DRS_CCW_STENCILZFAIL]),
                            StencilOp(rs[D3DRS_CCW_STENCILPASS]));
    }
    else
    {
        // Without two-sided mode, back faces use the same function and operations as front faces.
        glStencilFuncSeparate(GL_BACK, CompareFunc(rs[D3DRS_STENCILFUNC]), ref, mask);
        glStencilOpSeparate(GL_BACK, StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                            StencilOp(rs[D3DRS_STENCILPASS]));
    }
    glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
}

void cDevice::ApplyCull()
{
    // Given GL's front faces are the clockwise ones, CW culling culls GL_FRONT. CCW and any
    // unknown value cull GL_BACK.
    switch (m_state.renderStates[D3DRS_CULLMODE])
    {
    case D3DCULL_NONE: glDisable(GL_CULL_FACE); break;
    case D3DCULL_CW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    default:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    }
}

// The size of points from a vertex program that writes none: POINTSIZE as
// it is (point scaling is fixed-function vertex processing, done in its code).
void cDevice::ApplyPointSize()
{
    const DWORD* rs = m_state.renderStates;
    // The minimum is floored at 0.001 and the maximum raised to at least the minimum, so the clamp
    // range is never inverted: size 300 with maximum 256 gives 256.
    const float minimum = std::max(DwordToFloat(rs[D3DRS_POINTSIZE_MIN]), 1e-3f);
    const float maximum = std::max(DwordToFloat(rs[D3DRS_POINTSIZE_MAX]), minimum);
    glPointSize(std::clamp(DwordToFloat(rs[D3DRS_POINTSIZE]), minimum, maximum));
}

void cDevice::ApplyScissor()
{
    Enable(GL_SCISSOR_TEST, m_state.renderStates[D3DRS_SCISSORTESTENABLE] != 0);
    const RECT& r = m_state.scissor;
    // Width and height are clamped at zero, so an inverted rectangle scissors everything out
    // instead of passing a negative size.
    glScissor(r.left, r.top, std::max<LONG>(r.right - r.left, 0), std::max<LONG>(r.bottom - r.top, 0));
}

HRESULT cDevice::SetScissorRect(const RECT* rect)
{
    // The rectangle is stored and applied at once, with no check against the render target.
    if (!rect)
        return D3DERR_INVALIDCALL;
    m_state.scissor = *rect;
    MakeCurrent();
    ApplyScissor();
    return D3D_OK;
}

HRESULT cDevice::GetScissorRect(RECT* rect)
{
    if (!rect)
        return D3DERR_INVALIDCALL;
    *rect = m_state.scissor;
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Textures, stages and samplers
// ---------------------------------------------------------------------------

HRESULT cDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    // Stages at or beyond kSamplers are ignored and report success. A texture this device cannot
    // bind is rejected before the early return for an unchanged stage.
    if (stage >= kSamplers)
        return D3D_OK;
    cTextureBinding* binding = texture ? TextureBindingOf(texture) : nullptr;
    if (texture && !binding)
        return D3DERR_INVALIDCALL;
    if (m_textures[stage] == texture)
        return D3D_OK;
    MakeCurrent();
    cTextureBinding* previous = m_textures[stage] ? TextureBindingOf(m_textures[stage]) : nullptr;
    const GLenum oldTarget = previous ? previous->Storage().Target() : GL_NONE;
    const GLenum newTarget = binding ? binding->Storage().Target() : GL_NONE;
    m_textures[stage] = texture;
    BindTexture(stage);
    // The stage cascade depends only on which kind of texture a stage has.
    if (oldTarget != newTarget)
        m_programDirty = true;
    return D3D_OK;
}

// The texture, or its sRGB-decoding view with SRGBTEXTURE.
void cDevice::BindTexture(DWORD stage)
{
    // SRGBTEXTURE picks the texture's sRGB view; name 0 unbinds the unit when the stage has no
    // texture.
    cTextureBinding* binding = m_textures[stage] ? TextureBindingOf(m_textures[stage]) : nullptr;
    GLuint name = 0;
    if (binding)
        name = m_state.samplerStates[stage][D3DSAMP_SRGBTEXTURE] ? binding->Storage().SrgbView()
                                                                  : binding->Storage().Name();
    glBindTextureUnit(stage, name);
}

HRESULT cDevice::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (stage >= kSamplers)
        return D3D_OK;
    return ReturnReference<IDirect3DBaseTexture9>(m_textures[stage], texture);
}

HRESULT cDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= kTextureStages || type < 0 || type >= D3D_TEXTURESTAGESTATE_COUNT)
        return D3DERR_INVALIDCALL;
    if (m_state.stageStates[stage][type] == value)
        return D3D_OK;
    // CONSTANT is the only stage state sent as a uniform; every other stage state marks the
    // program dirty, as the generated code depends on it, and none is applied to GL directly.
    m_state.stageStates[stage][type] = value;
    if (type == D3DTSS_CONSTANT)
        Changed(kGroupStages);
    else
        m_programDirty = true;
    return D3D_OK;
}

HRESULT cDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (!value || stage >= kTextureStages || type < 0 || type >= D3D_TEXTURESTAGESTATE_COUNT)
        return D3DERR_INVALIDCALL;
    *value = m_state.stageStates[stage][type];
    return D3D_OK;
}

HRESULT cDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    // The type is checked first, so a bad type fails even for an out-of-range sampler, while a
    // good type on an out-of-range sampler is ignored and reports success.
    if (type < 0 || type >= D3D_SAMPLERSTATE_COUNT)
        return D3DERR_INVALIDCALL;
    if (sampler >= kSamplers)
        return D3D_OK;
    if (m_state.samplerStates[sampler][type] == value)
        return D3D_OK;
    m_state.samplerStates[sampler][type] = value;
    MakeCurrent();
    ApplySamplerState(sampler, type);
    return D3D_OK;
}

HRESULT cDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (!value || sampler >= kSamplers || type < 0 || type >= D3D_SAMPLERSTATE_COUNT)
        return D3DERR_INVALIDCALL;
    *value = m_state.samplerStates[sampler][type];
    return D3D_OK;
}

void cDevice::ApplySamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type)
{
    const DWORD* ss = m_state.samplerStates[sampler];
    // Each sampler index has its own sampler object, so changing a state touches only that index.
    const GLuint s = m_samplers[sampler];
    switch (type)
    {
    case D3DSAMP_ADDRESSU: glSamplerParameteri(s, GL_TEXTURE_WRAP_S, AddressMode(ss[type])); break;
    case D3DSAMP_ADDRESSV: glSamplerParameteri(s, GL_TEXTURE_WRAP_T, AddressMode(ss[type])); break;
    case D3DSAMP_ADDRESSW: glSamplerParameteri(s, GL_TEXTURE_WRAP_R, AddressMode(ss[type])); break;
    case D3DSAMP_BORDERCOLOR:
    {
        float color[4];
        ColorToFloats(ss[type], color);
        glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, color);
        break;
    }
    case D3DSAMP_MAGFILTER:
    case D3DSAMP_MINFILTER:
    case D3DSAMP_MIPFILTER:
    case D3DSAMP_MAXANISOTROPY:
    {
        // Any filter state resends all three: the minification filter combines MINFILTER and
        // MIPFILTER.
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, MagFilter(ss[D3DSAMP_MAGFILTER]));
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, MinFilter(ss[D3DSAMP_MINFILTER], ss[D3DSAMP_MIPFILTER]));
        const bool anisotropic =
            ss[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || ss[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
        // Anisotropy applies only when the min or mag filter is anisotropic, clamped to 1 through
        // the device limit (at least 1): MAXANISOTROPY 16 with a limit of 8 gives 8, and 0 gives
        // 1.
        const DWORD level =
            anisotropic ? std::clamp<DWORD>(ss[D3DSAMP_MAXANISOTROPY], 1, std::max<DWORD>(m_caps.MaxAnisotropy, 1)) : 1;
        glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(level));
        break;
    }
    // sRGB decoding comes from which view is bound, not from a sampler parameter, so the texture
    // is rebound.
    case D3DSAMP_SRGBTEXTURE: BindTexture(sampler); break;
    case D3DSAMP_MIPMAPLODBIAS: glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, DwordToFloat(ss[type])); break;
    // The level number becomes the minimum LOD: 2 keeps sampling off levels 0 and 1.
    case D3DSAMP_MAXMIPLEVEL: glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, static_cast<float>(ss[type])); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Transforms, viewport, lights, material, clip planes
// ---------------------------------------------------------------------------

namespace {

D3DMATRIX* TransformSlot(sDeviceState& state, D3DTRANSFORMSTATETYPE type)
{
    // Only world, view, projection and the eight texture matrices have slots; any other type gets
    // null.
    if (type == D3DTS_WORLD)
        return &state.world;
    if (type == D3DTS_VIEW)
        return &state.view;
    if (type == D3DTS_PROJECTION)
        return &state.projection;
    if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7)
        return &state.texture[type - D3DTS_TEXTURE0];
    return nullptr;
}

} // namespace

HRESULT cDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    // Types with no slot are accepted and ignored, after the null check.
    if (!matrix)
        return D3DERR_INVALIDCALL;
    D3DMATRIX* slot = TransformSlot(m_state, state);
    if (!slot)
        return D3D_OK;
    // The table fog's depth follows the kind of projection.
    if (state == D3DTS_PROJECTION && IsOrthographicProjection(*slot) != IsOrthographicProjection(*matrix))
        m_programDirty = true;
    *slot = *matrix;
    if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
    {
        // Texture matrices touch only their own group.
        Changed(kGroupTextureMatrices);
        return D3D_OK;
    }
    // Only the matrices that changed are loaded again.
    Changed(state == D3DTS_PROJECTION ? kGroupProjection : kGroupModelView);
    if (state == D3DTS_VIEW)
    {
        // Lights and clip planes are carried into eye space.
        Changed(kGroupLights);
        Changed(kGroupClipPlanes);
    }
    return D3D_OK;
}

HRESULT cDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    const D3DMATRIX* slot = TransformSlot(m_state, state);
    *matrix = slot ? *slot : IdentityMatrix();
    return D3D_OK;
}

HRESULT cDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    const D3DMATRIX* slot = TransformSlot(m_state, state);
    if (!slot)
        return D3D_OK;
    // The product is matrix × current, so with row vectors the new matrix applies before the
    // stored one; going through SetTransform keeps the same dirty marking.
    const D3DMATRIX product = MultiplyMatrices(*matrix, *slot);
    return SetTransform(state, &product);
}

HRESULT cDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    if (!viewport || !m_renderTarget)
        return D3DERR_INVALIDCALL;
    // The rectangle must lie inside the render target, the sums made in 64 bits so they cannot
    // wrap: X 700 and Width 200 on an 800-wide target reach 900 and are rejected. MinZ and MaxZ
    // must be ordered within 0..1.
    if (static_cast<uint64_t>(viewport->X) + viewport->Width > m_renderTarget->Width() ||
        static_cast<uint64_t>(viewport->Y) + viewport->Height > m_renderTarget->Height() ||
        viewport->MinZ < 0.f || viewport->MaxZ > 1.f || viewport->MinZ > viewport->MaxZ)
        return D3DERR_INVALIDCALL;
    m_state.viewport = *viewport;
    // Only marked here; ApplyViewport runs at the next draw.
    m_viewportDirty = true;
    return D3D_OK;
}

HRESULT cDevice::GetViewport(D3DVIEWPORT9* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_state.viewport;
    return D3D_OK;
}

void cDevice::ApplyViewport()
{
    const D3DVIEWPORT9& vp = m_state.viewport;
    glViewport(static_cast<GLint>(vp.X), static_cast<GLint>(vp.Y), static_cast<GLsizei>(vp.Width),
               static_cast<GLsizei>(vp.Height));
    glDepthRange(vp.MinZ, vp.MaxZ);
    m_viewportDirty = false;
    // The projection and points groups and the program uniforms all depend on the viewport size,
    // so each is marked changed.
    Changed(kGroupProjection);
    Changed(kGroupPoints);
    ++m_programUniformGeneration;
}

HRESULT cDevice::SetMaterial(const D3DMATERIAL9* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    // The material is not compared with the stored one, so every call marks the material group.
    m_state.material = *material;
    Changed(kGroupMaterial);
    return D3D_OK;
}

HRESULT cDevice::GetMaterial(D3DMATERIAL9* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    *material = m_state.material;
    return D3D_OK;
}

HRESULT cDevice::SetLight(DWORD index, const D3DLIGHT9* light)
{
    // Types outside point through directional are rejected.
    if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    // operator[] makes a zeroed, disabled slot for a new index; its type 0 never equals a valid
    // type, so the first SetLight on an index always marks the program dirty.
    sLightSlot& slot = m_state.lights[index];
    // The light type is part of the generated code; changes of colour or position only need the
    // lights group.
    if (slot.light.Type != light->Type)
        m_programDirty = true;
    slot.light = *light;
    Changed(kGroupLights);
    return D3D_OK;
}

HRESULT cDevice::GetLight(DWORD index, D3DLIGHT9* light)
{
    const auto it = m_state.lights.find(index);
    // An index never set or enabled fails, as there is no light to return.
    if (!light || it == m_state.lights.end())
        return D3DERR_INVALIDCALL;
    *light = it->second.light;
    return D3D_OK;
}

HRESULT cDevice::LightEnable(DWORD index, BOOL enable)
{
    auto it = m_state.lights.find(index);
    if (it == m_state.lights.end())
    {
        // Enabling a light never set gives Direct3D's default light.
        sLightSlot slot;
        slot.light.Type = D3DLIGHT_DIRECTIONAL;
        slot.light.Diffuse = {1.f, 1.f, 1.f, 0.f};
        slot.light.Direction = {0.f, 0.f, 1.f};
        it = m_state.lights.emplace(index, slot).first;
    }
    // Only a change of enabled state needs a new program, but the lights group is marked either
    // way.
    if (it->second.enabled != (enable != FALSE))
        m_programDirty = true;
    it->second.enabled = enable != FALSE;
    Changed(kGroupLights);
    return D3D_OK;
}

HRESULT cDevice::GetLightEnable(DWORD index, BOOL* enable)
{
    const auto it = m_state.lights.find(index);
    // A never-set index fails rather than reading back FALSE.
    if (!enable || it == m_state.lights.end())
        return D3DERR_INVALIDCALL;
    *enable = it->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT cDevice::SetClipPlane(DWORD index, const float* plane)
{
    if (!plane || index >= kClipPlanes)
        return D3DERR_INVALIDCALL;
    // Four floats are copied as given. Programs read the planes as a uniform and fixed code reads
    // the clip plane group, so both are marked.
    std::memcpy(m_state.clipPlanes[index], plane, sizeof m_state.clipPlanes[index]);
    Changed(kGroupClipPlanes);
    ++m_programUniformGeneration;
    return D3D_OK;
}

HRESULT cDevice::GetClipPlane(DWORD index, float* plane)
{
    if (!plane || index >= kClipPlanes)
        return D3DERR_INVALIDCALL;
    std::memcpy(plane, m_state.clipPlanes[index], sizeof m_state.clipPlanes[index]);
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Vertex input
// ---------------------------------------------------------------------------

HRESULT cDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* vertexElements,
                                         IDirect3DVertexDeclaration9** declaration)
{
    if (!declaration)
        return D3DERR_INVALIDCALL;
    *declaration = nullptr;
    std::vector<D3DVERTEXELEMENT9> elements;
    if (!ReadDeclaration(vertexElements, elements))
        return D3DERR_INVALIDCALL;
    for (const D3DVERTEXELEMENT9& e : elements)
        if (e.Stream >= kStreams)
            return D3DERR_INVALIDCALL;
    *declaration = new cVertexDeclaration(this, std::move(elements), true);
    return D3D_OK;
}

HRESULT cDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    auto* ours = dynamic_cast<cVertexDeclaration*>(declaration);
    if (declaration && !ours)
        return D3DERR_INVALIDCALL;
    // Setting a declaration clears the FVF, so GetFVF then returns 0. A null declaration leaves
    // default inputs, and BindVertexInput then fails every draw.
    m_declaration = ours;
    m_fvf = 0;
    m_inputs = ours ? InputsOf(*ours) : sVertexInputs();
    m_programDirty = true;
    return D3D_OK;
}

HRESULT cDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration)
{
    return ReturnReference<IDirect3DVertexDeclaration9>(m_declaration, declaration);
}

HRESULT cDevice::SetFVF(DWORD fvf)
{
    // FVF 0 is ignored: the current declaration and FVF stay as they were.
    if (fvf == 0)
        return D3D_OK;
    // One declaration is made per FVF value and kept, so later calls with the same FVF reuse that
    // object and the input cache can match its id.
    auto it = m_fvfDeclarations.find(fvf);
    if (it == m_fvfDeclarations.end())
    {
        std::vector<D3DVERTEXELEMENT9> elements;
        if (!DeclarationFromFVF(fvf, elements))
            return D3DERR_INVALIDCALL;
        it = m_fvfDeclarations.emplace(fvf, new cVertexDeclaration(this, std::move(elements), false)).first;
    }
    // The program is marked dirty only when the declaration object actually changes.
    if (m_declaration != it->second)
    {
        m_declaration = it->second;
        m_inputs = InputsOf(*m_declaration);
        m_programDirty = true;
    }
    m_fvf = fvf;
    return D3D_OK;
}

HRESULT cDevice::GetFVF(DWORD* fvf)
{
    if (!fvf)
        return D3DERR_INVALIDCALL;
    *fvf = m_fvf;
    return D3D_OK;
}

HRESULT cDevice::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes,
                                 UINT stride)
{
    auto* buffer = dynamic_cast<cVertexBuffer*>(streamData);
    if (streamNumber >= kStreams || (streamData && !buffer))
        return D3DERR_INVALIDCALL;
    // A null buffer also clears offset and stride, so the stream reads back as empty.
    m_streams[streamNumber] = {buffer, buffer ? buffer->Name() : 0u, buffer ? offsetInBytes : 0u,
                               buffer ? stride : 0u};
    return D3D_OK;
}

HRESULT cDevice::GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9** streamData, UINT* offsetInBytes,
                                 UINT* stride)
{
    if (streamNumber >= kStreams || !streamData || !offsetInBytes || !stride)
        return D3DERR_INVALIDCALL;
    const sStream& stream = m_streams[streamNumber];
    *offsetInBytes = stream.offset;
    *stride = stream.stride;
    return ReturnReference<IDirect3DVertexBuffer9>(stream.buffer, streamData);
}

HRESULT cDevice::SetIndices(IDirect3DIndexBuffer9* indexData)
{
    // Only this device's index buffer type is accepted; null clears the indices.
    auto* buffer = dynamic_cast<cIndexBuffer*>(indexData);
    if (indexData && !buffer)
        return D3DERR_INVALIDCALL;
    m_indices = buffer;
    return D3D_OK;
}

HRESULT cDevice::GetIndices(IDirect3DIndexBuffer9** indexData)
{
    return ReturnReference<IDirect3DIndexBuffer9>(m_indices, indexData);
}

// ---------------------------------------------------------------------------
// Shaders
// ---------------------------------------------------------------------------

namespace {

template <class tShaderClass, class tInterface>
HRESULT CreateShaderObject(cDevice* device, const DWORD* function, eShaderStage stage, tInterface** shader)
{
    if (!shader)
        return D3DERR_INVALIDCALL;
    *shader = nullptr;
    if (!function)
        return D3DERR_INVALIDCALL;
    sShaderBlob blob;
    // Parsing must succeed and the parsed stage must match the call, so pixel bytecode given to
    // CreateVertexShader fails.
    if (!ParseShaderBlob(reinterpret_cast<const uint32_t*>(function), blob) || blob.stage != stage)
        return D3DERR_INVALIDCALL;
    *shader = new tShaderClass(device, std::move(blob));
    return D3D_OK;
}

} // namespace

HRESULT cDevice::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader)
{
    const HRESULT hr = CreateShaderObject<cVertexShader>(this, function, eShaderStage::Vertex, shader);
    if (SUCCEEDED(hr))
        m_lastCreatedVertexShader = static_cast<cVertexShader*>(*shader);
    return hr;
}

HRESULT cDevice::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader)
{
    const HRESULT hr = CreateShaderObject<cPixelShader>(this, function, eShaderStage::Pixel, shader);
    if (FAILED(hr) || !m_lastCreatedVertexShader)
        return hr;
    // Programs come in pairs, the vertex program first: link the pair now and
    // let the driver compile it, rather than at its first draw.
    MakeCurrent();
    std::string error;
    // A link error here is ignored; the pair is linked again through m_programs.Get at selection,
    // where failures are reported.
    m_programs.Prepare(&m_lastCreatedVertexShader->Blob(), &static_cast<cPixelShader*>(*shader)->Blob(), error);
    // Cleared so each vertex shader pairs with at most the next pixel shader; a pixel shader
    // created with none pending is not linked early.
    m_lastCreatedVertexShader = nullptr;
    return hr;
}

HRESULT cDevice::SetVertexShader(IDirect3DVertexShader9* shader)
{
    auto* ours = dynamic_cast<cVertexShader*>(shader);
    if (shader && !ours)
        return D3DERR_INVALIDCALL;
    // An unchanged shader leaves the program as it is.
    if (m_vertexShader != ours)
        m_programDirty = true;
    m_vertexShader = ours;
    return D3D_OK;
}

HRESULT cDevice::GetVertexShader(IDirect3DVertexShader9** shader)
{
    return ReturnReference<IDirect3DVertexShader9>(m_vertexShader, shader);
}

HRESULT cDevice::SetPixelShader(IDirect3DPixelShader9* shader)
{
    auto* ours = dynamic_cast<cPixelShader*>(shader);
    if (shader && !ours)
        return D3DERR_INVALIDCALL;
    if (m_pixelShader == ours)
        return D3D_OK;
    m_pixelShader = ours;
    m_programDirty = true;
    return D3D_OK;
}

HRESULT cDevice::GetPixelShader(IDirect3DPixelShader9** shader)
{
    return ReturnReference<IDirect3DPixelShader9>(m_pixelShader, shader);
}

HRESULT cDevice::SetVertexShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount)
{
    // Range checks and storage belong to the constant store; a false result becomes INVALIDCALL.
    return m_vertexConstants.Set(startRegister, constantData, vector4fCount) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT cDevice::GetVertexShaderConstantF(UINT startRegister, float* constantData, UINT vector4fCount)
{
    return m_vertexConstants.Get(startRegister, constantData, vector4fCount) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT cDevice::SetPixelShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount)
{
    return m_pixelConstants.Set(startRegister, constantData, vector4fCount) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT cDevice::GetPixelShaderConstantF(UINT startRegister, float* constantData, UINT vector4fCount)
{
    return m_pixelConstants.Get(startRegister, constantData, vector4fCount) ? D3D_OK : D3DERR_INVALIDCALL;
}

// Point sprites change texture coordinates of points only; GL's coordinate
// replacement is kept off for every other primitive.
void cDevice::ApplyPointSprite(bool drawingPoints)
{
    // Only a real change of wanted state touches GL, so most draws of the same kind return here.
    const bool wanted = drawingPoints && m_state.renderStates[D3DRS_POINTSPRITEENABLE] != 0;
    if (wanted == m_pointSpriteApplied)
        return;
    m_pointSpriteApplied = wanted;
    Enable(GL_POINT_SPRITE, wanted);
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    // Coordinate replacement is set per texture unit, so each of the eight stage units is set and
    // the active unit is reset to 0 afterwards.
    for (DWORD unit = 0; unit < kTextureStages; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, wanted ? GL_TRUE : GL_FALSE);
    }
    glActiveTexture(GL_TEXTURE0);
}

} // namespace quorbel::d3d
