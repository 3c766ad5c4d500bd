/*
 * Fills a device's Direct3D 9 state with Direct3D's defaults and supplies the two matrix helpers
 * that the state and the transform calls use. SetDefaults zeroes each state table first and then
 * writes only the entries whose default is not zero, so any state it does not name reads back as
 * 0. MultiplyMatrices is a plain row-by-column product that MultiplyTransform uses to put a new
 * matrix in front of the stored one.
 */
#include "device_state.h"

#include "gl_translate.h"

#include <cstring>

namespace quorbel::d3d {

// Zero everywhere, then 1 on the diagonal.
D3DMATRIX IdentityMatrix()
{
    D3DMATRIX m;
    std::memset(&m, 0, sizeof m);
    m._11 = m._22 = m._33 = m._44 = 1.f;
    return m;
}

// Element (i, j) is row i of a dotted with column j of b, so with row vectors v × a × b applies a
// first and then b.
D3DMATRIX MultiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

void sDeviceState::SetDefaults(bool depthEnabled, DWORD width, DWORD height)
{
    // The table is zeroed first, so every render state not assigned below defaults to 0.
    std::memset(renderStates, 0, sizeof renderStates);
    DWORD* rs = renderStates;
    rs[D3DRS_ZENABLE] = depthEnabled ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    // Float states are stored as their bit patterns in the DWORD slots.
    rs[D3DRS_FOGSTART] = FloatToDword(0.f);
    rs[D3DRS_FOGEND] = FloatToDword(1.f);
    rs[D3DRS_FOGDENSITY] = FloatToDword(1.f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = FloatToDword(1.f);
    rs[D3DRS_POINTSIZE_MIN] = FloatToDword(1.f);
    rs[D3DRS_POINTSCALE_A] = FloatToDword(1.f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_POINTSIZE_MAX] = FloatToDword(256.f);
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_CCW_STENCILFAIL] = rs[D3DRS_CCW_STENCILZFAIL] = rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

    std::memset(stageStates, 0, sizeof stageStates);
    for (DWORD s = 0; s < kTextureStages; ++s)
    {
        DWORD* ts = stageStates[s];
        // Only stage 0 modulates by default; all later stages start disabled, so by default the
        // cascade ends after stage 0.
        ts[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Stage s reads texture coordinate set s by default.
        ts[D3DTSS_TEXCOORDINDEX] = s;
        ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }

    std::memset(samplerStates, 0, sizeof samplerStates);
    for (DWORD s = 0; s < kSamplers; ++s)
    {
        DWORD* ss = samplerStates[s];
        ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
    }

    world = view = projection = IdentityMatrix();
    for (D3DMATRIX& m : texture)
        m = IdentityMatrix();
    // The viewport spans the full depth range 0 to 1.
    viewport = {0, 0, width, height, 0.f, 1.f};
    scissor = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    std::memset(clipPlanes, 0, sizeof clipPlanes);
    std::memset(&material, 0, sizeof material);
    // No light is defined; LightEnable creates the default light for an index that was never set.
    lights.clear();
}

} // namespace quorbel::d3d
