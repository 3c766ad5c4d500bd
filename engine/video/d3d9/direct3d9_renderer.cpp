/*
 * Implements the engine's renderer on a Direct3D 9 device, translating engine enums, matrices and
 * colours into device render states, transforms and vertex formats. Create makes the Direct3D
 * object and device, then sets fixed render states, projection and viewport; most other methods
 * return quietly when there is no device. Viewports and scissor rectangles take a bottom-left
 * origin and are flipped against the size of the current render target or the client area.
 * Immediate drawing builds small vertex arrays on the stack and sends them through DrawUP.
 * BeginFrame clears and begins a scene, and EndFrame ends it and presents through the current
 * viewport's swap chain or the device.
 */
#include "video/d3d9/direct3d9_renderer.h"

#include <d3dx9.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/engine_subsystems.h"
#include "core/exception.h"
#include "core/log.h"
#include "video/d3d9/direct3d9_error.h"
#include "video/d3d9/direct3d9_font.h"
#include "video/d3d9/direct3d9_material.h"
#include "video/d3d9/direct3d9_occlusion_query.h"
#include "video/d3d9/direct3d9_render_target.h"
#include "video/d3d9/direct3d9_shader.h"
#include "video/d3d9/direct3d9_texture.h"
#include "video/d3d9/direct3d9_viewport.h"
#include "video/render_target.h"
#include "video/texture.h"

namespace quorbel::video {

namespace {

// Indexed by ePrimitiveType; the order has to match the cases PrimCount handles, since
// RenderPrimitives looks up the device type with the same value it passed to PrimCount.
constexpr D3DPRIMITIVETYPE kPrimitiveTypes[kPrimitiveTypeCount] = {
    D3DPT_POINTLIST, D3DPT_LINELIST,     D3DPT_LINESTRIP,           D3DPT_TRIANGLELIST,
    D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN, static_cast<D3DPRIMITIVETYPE>(0),
};

// Indexed by matrix mode: modes 0 and 1 both reach the device's world matrix, while each mode
// still has its own push stack in m_stacks.
constexpr D3DTRANSFORMSTATETYPE kTransformStates[kMatrixModeCount] = {
    D3DTS_WORLD, D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE0,
};

// Indexed by eBlendFactor; entry 0 holds no device factor, so a blend factor has to be one of the
// later entries before ApplyBlendMode sends it.
constexpr DWORD kBlendFactors[kBlendFactorCount] = {
    0,
    D3DBLEND_ZERO,
    D3DBLEND_ONE,
    D3DBLEND_SRCCOLOR,
    D3DBLEND_INVSRCCOLOR,
    D3DBLEND_DESTCOLOR,
    D3DBLEND_INVDESTCOLOR,
    D3DBLEND_SRCALPHA,
    D3DBLEND_INVSRCALPHA,
    D3DBLEND_DESTALPHA,
    D3DBLEND_INVDESTALPHA,
    D3DBLEND_SRCALPHASAT,
    D3DBLEND_BLENDFACTOR,
    D3DBLEND_INVBLENDFACTOR,
};

// Indexed by eCompareFunc; entries 0 and 1 both give D3DCMP_NEVER, so IsValid accepts index 0 and
// the depth and stencil setters send NEVER for it.
constexpr DWORD kCompareFuncs[kCompareFuncCount] = {
    D3DCMP_NEVER,   D3DCMP_NEVER,        D3DCMP_LESS,     D3DCMP_EQUAL,  D3DCMP_LESSEQUAL,
    D3DCMP_GREATER, D3DCMP_GREATEREQUAL, D3DCMP_NOTEQUAL, D3DCMP_ALWAYS,
};

// Indexed by eStencilOp; SetStencilOp checks every argument with IsValid before reading this
// table.
constexpr DWORD kStencilOps[kStencilOpCount] = {
    D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO, D3DSTENCILOP_REPLACE,
    D3DSTENCILOP_INCR, D3DSTENCILOP_DECR, D3DSTENCILOP_INVERT,
};

// SetClipPlane ignores indices outside 0..5, so the plane bit it enables is at most 1 << 5.
constexpr int kMaxClipPlanes = 6;

// Indexed by eCullMode; ApplyCullMode reads it without a range check.
constexpr DWORD kCullModes[kCullModeCount] = {D3DCULL_NONE, D3DCULL_CCW, D3DCULL_CW};

// Field order matches kColorFVF: position first, then the diffuse colour, which is the order a
// fixed-function vertex format expects.
struct sColorVertex
{
    f32 x, y, z;
    D3DCOLOR color;
};
// Guards the stride that DrawUP and DrawIndexedPrimitiveUP receive as sizeof(sColorVertex): three
// floats plus one 32-bit colour, with no padding.
static_assert(sizeof(sColorVertex) == 16);

struct sTexturedVertex
{
    f32 x, y, z;
    D3DCOLOR color;
    f32 u, v;
};
// Three floats, one colour and two texture coordinates; D3DFVF_TEX1 gives one set of two floats,
// which is why this is 24 bytes.
static_assert(sizeof(sTexturedVertex) == 24);

constexpr DWORD kColorFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD kTexturedFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Matrix modes are plain ints, so every transform method checks the range before indexing
// kTransformStates or m_stacks.
bool IsValidMode(int mode)
{
    return mode >= 0 && mode < kMatrixModeCount;
}

bool IsValid(eCompareFunc func)
{
    return func >= 0 && func < kCompareFuncCount;
}

bool IsValid(eStencilOp op)
{
    return op >= 0 && op < kStencilOpCount;
}

// Float-valued render states such as point scale, point size and fog start are passed as DWORDs
// holding the float's bit pattern; memcpy copies the bits without an aliasing cast.
DWORD FloatBits(f32 value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Packs the colour's channels in A, R, G, B order into one D3DCOLOR.
D3DCOLOR ToD3DColor(const sColor& c)
{
    return D3DCOLOR_ARGB(c.a, c.r, c.g, c.b);
}

// 0..255 from a float channel, rounded; out-of-range values are clamped.
DWORD RoundChannel(f32 value)
{
    const f32 scaled = value * 255.0f;
    // Written as a negated comparison so that NaN falls into this branch and gives 0, just as
    // negative values do.
    if (!(scaled > 0.0f))
        return 0;
    // Rounds to the nearest value rather than truncating: 0.5 scales to 127.5 and becomes 128,
    // while 1.2 scales past 255 and is clamped to 255.
    return scaled >= 255.0f ? 255u : static_cast<DWORD>(std::lround(scaled));
}

// Reinterprets the matrix storage in place with no copy; the static_assert pins the two layouts to
// the same size.
const D3DMATRIX* AsD3D(const sMatrix4& m)
{
    static_assert(sizeof(D3DMATRIX) == sizeof(sMatrix4));
    return reinterpret_cast<const D3DMATRIX*>(m.m);
}

sMatrix4 FromD3D(const D3DMATRIX& d)
{
    sMatrix4 m;
    std::memcpy(m.m, &d, sizeof m.m);
    return m;
}

D3DXMATRIX ToD3DX(const sMatrix4& m)
{
    D3DXMATRIX d;
    std::memcpy(&d, m.m, sizeof m.m);
    return d;
}

sColorVertex ColorVertex(const sVector3& p, D3DCOLOR color)
{
    return {p.x, p.y, p.z, color};
}

} // namespace

// Picks the auto depth-stencil format from flag bits. When bit 0x10 is set, only D24S8 is possible
// and needs bit 0x04 too; otherwise each later bit overrides the earlier ones, so flags 0x06 give
// D24X8 and 0x0E give D32. No matching bit gives D3DFMT_UNKNOWN, which CreateDevice treats as
// failure.
D3DFORMAT DepthStencilFormatFor(u8 flags)
{
    if (flags & 0x10)
        return (flags & 0x04) ? D3DFMT_D24S8 : D3DFMT_UNKNOWN;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    if (flags & 0x02)
        format = D3DFMT_D16;
    if (flags & 0x04)
        format = D3DFMT_D24X8;
    if (flags & 0x08)
        format = D3DFMT_D32;
    return format;
}

// Registers the member resource factory, then fills every slot of every transform stack with
// identity, so a stack starts out with defined matrices.
cDirect3D9Renderer::cDirect3D9Renderer()
{
    SetResourceFactory(&m_resourceFactory);
    for (sTransformStack& stack : m_stacks)
        for (sMatrix4& entry : stack.entries)
            entry = sMatrix4::Identity();
}

// Empties the shader cache and the cached textures before the viewport surface, the device and the
// Direct3D object are released, in that order.
cDirect3D9Renderer::~cDirect3D9Renderer()
{
    GetShaderCache().Clear();
    GetResourceManager().DestroyCachedTextures();
    if (m_viewportSurface)
        m_viewportSurface->Release();
    if (m_device)
        m_device->Release();
    if (m_d3d)
        m_d3d->Release();
}

IDirect3D9* cDirect3D9Renderer::CreateDirect3D()
{
    return Direct3DCreate9(D3D_SDK_VERSION);
}

// Turns a vertex or index count into a primitive count, e.g. 5 strip vertices give 3 triangles and
// 7 list vertices give 2 triangles, with the remainder dropped. Small counts can give zero or a
// negative number (a strip of 1 gives -1), which the draw calls filter with primitives <= 0; any
// unlisted type throws.
int cDirect3D9Renderer::PrimCount(int type, int count)
{
    switch (type) {
    case PRIM_POINTS:
        return count;
    case PRIM_LINES:
        return count / 2;
    case PRIM_LINE_STRIP:
        return count - 1;
    case PRIM_TRIANGLES:
        return count / 3;
    case PRIM_TRIANGLE_STRIP:
        return count - 2;
    case PRIM_QUADS:
        return count / 4;
    default:
        ThrowException("cDirect3D9Renderer::PrimCount : unhandled primitive type");
    }
}

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------

bool cDirect3D9Renderer::Create(const sEngineDesc* desc, HWND window, int width, int height, bool fullscreen)
{
    // Starts a log line that the later "succeeded" or "failed" messages finish.
    Log("Creating Direct3D9 renderer... ");
    // A second Create on the same object is refused, as is a null description.
    if (m_device || !desc) {
        Log("failed\n");
        LogError("cDirect3D9Renderer::Create : %s\n", m_device ? "already created" : "NULL engine description");
        return false;
    }
    // The client rectangle is captured before CreateDevice because a full-screen back buffer takes
    // its size from ClientWidth and ClientHeight.
    GetClientRect(window, &m_clientRect);
    m_window = window;
    if (!CreateDevice(desc, fullscreen))
        return false;
    // Initial states and the texture stage cache are set once the device exists; on any earlier
    // failure the caller deletes the object and the destructor releases what was made.
    SetInitialStates();
    ResetTextureStageCache();
    Log("succeeded\n");
    // Mode 0 gives an orthographic projection covering 0..width and 0..height; the viewport is
    // then fitted to the same area.
    SetProjection(0, width, height, 0.001, 1000.0, -1.0, -1.0);
    SetViewport(0, 0, width, height);
    SetCullMode(CULL_CCW);
    SetCullMode(CULL_CW);
    return true;
}

// Builds the Direct3D object, reads the adapter's display mode and caps, fills the present
// parameters and makes the HAL device. Each failure logs "failed" to close the creation log line,
// so the lambda bundles that message with the error text for the HRESULT.
bool cDirect3D9Renderer::CreateDevice(const sEngineDesc* desc, bool fullscreen)
{
    auto fail = [](const char* format, HRESULT result) {
        Log("failed\n");
        LogError(format, GetDirect3D9ErrorText(result));
        return false;
    };
    m_d3d = CreateDirect3D();
    if (!m_d3d) {
        Log("failed\n");
        LogError("cDirect3D9Renderer::Create : failed to create Direct3D9 object\n");
        return false;
    }
    D3DDISPLAYMODE mode{};
    HRESULT hr = m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    if (FAILED(hr))
        return fail("cDirect3D9Renderer::Create : failed to get adapter display mode, %s\n", hr);
    hr = m_d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &m_caps);
    if (FAILED(hr))
        return fail("cDirect3D9Renderer::Create : failed to get device caps, %s\n", hr);

    // Full screen uses the client size and the adapter's refresh rate; windowed mode leaves the
    // back buffer size at zero, which lets Direct3D take it from the window.
    D3DPRESENT_PARAMETERS pp{};
    if (fullscreen) {
        pp.BackBufferWidth = static_cast<UINT>(ClientWidth());
        pp.BackBufferHeight = static_cast<UINT>(ClientHeight());
        pp.Windowed = FALSE;
        pp.FullScreen_RefreshRateInHz = mode.RefreshRate;
    } else {
        pp.Windowed = TRUE;
    }
    pp.BackBufferFormat = mode.Format;
    pp.BackBufferCount = 1;
    // A multisample count of n asks for device type n + 1, so 1 gives D3DMULTISAMPLE_2_SAMPLES;
    // counts over 15 or types the adapter rejects fall back to none with a logged message rather
    // than failing creation.
    u32 samples = desc->multisample;
    if (samples > 0) {
        const auto type = static_cast<D3DMULTISAMPLE_TYPE>(samples + 1);
        if (samples > 15 || FAILED(m_d3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format,
                                                                    pp.Windowed, type, nullptr))) {
            LogError("cDirect3D9Renderer::Create : multisample type %u is not supported, using none\n", samples + 1);
            samples = 0;
        }
    }
    // Multisampled back buffers need the discard swap effect; without multisampling the copy
    // effect is kept.
    if (samples > 0) {
        pp.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(samples + 1);
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    } else {
        pp.MultiSampleType = D3DMULTISAMPLE_NONE;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
    }
    pp.MultiSampleQuality = 0;
    pp.EnableAutoDepthStencil = TRUE;
    pp.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // Checked only after the present parameters are filled, so an unusable depth flag combination
    // fails creation here, before any device exists.
    m_depthFormat = DepthStencilFormatFor(desc->depthFlags);
    if (m_depthFormat == D3DFMT_UNKNOWN) {
        Log("failed\n");
        LogError("cDirect3D9Renderer::Create : unknown back buffer format\n");
        return false;
    }
    pp.AutoDepthStencilFormat = m_depthFormat;

    // Hardware vertex processing is asked for whenever the adapter reports any vertex processing
    // caps bit at all.
    const DWORD flags =
        m_caps.VertexProcessingCaps != 0 ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    hr = m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window, flags, &pp, &m_device);
    // m_device is nulled so that a failed call leaves no pointer for the destructor to release.
    if (FAILED(hr) || !m_device) {
        m_device = nullptr;
        return fail("cDirect3D9Renderer::Create : failed to create Direct3D9 device, %s\n", hr);
    }
    // Multisampling also has to be switched on as a render state for the samples to be used in
    // drawing.
    if (samples > 0)
        m_device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
    return true;
}

// Lighting starts off, depth testing on, and point sprites scale with distance using scale factors
// A, B and C all set to 1.
void cDirect3D9Renderer::SetInitialStates()
{
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_ZENABLE, TRUE);
    m_device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    m_device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    m_device->SetRenderState(D3DRS_POINTSCALE_A, FloatBits(1.0f));
    m_device->SetRenderState(D3DRS_POINTSCALE_B, FloatBits(1.0f));
    m_device->SetRenderState(D3DRS_POINTSCALE_C, FloatBits(1.0f));
}

// ---------------------------------------------------------------------------
// Projection, viewport, transforms
// ---------------------------------------------------------------------------

void cDirect3D9Renderer::SetDeviceTransform(D3DTRANSFORMSTATETYPE state, const sMatrix4& matrix)
{
    // Quietly does nothing without a device, so transform calls made before Create or after a
    // failed Create have no effect.
    if (m_device)
        m_device->SetTransform(state, AsD3D(matrix));
}

sMatrix4 cDirect3D9Renderer::GetDeviceTransform(D3DTRANSFORMSTATETYPE state)
{
    D3DMATRIX d;
    // Gives identity when there is no device or the read fails, so pushes, frustum extraction and
    // projection work with a neutral matrix rather than garbage.
    if (!m_device || FAILED(m_device->GetTransform(state, &d)))
        return sMatrix4::Identity();
    return FromD3D(d);
}

void cDirect3D9Renderer::SetProjectionMatrix(const sMatrix4& matrix)
{
    SetDeviceTransform(D3DTS_PROJECTION, matrix);
}

void cDirect3D9Renderer::SetProjection(int mode, int width, int height, double zNear, double zFar, double aspect,
                                       double fov)
{
    if (width == 0)
        width = ClientWidth();
    if (height == 0)
        height = ClientHeight();
    sMatrix4 projection = sMatrix4::Identity();
    if (mode == 0) {
        MatrixOrthographic(projection, 0.0f, static_cast<f32>(width), 0.0f, static_cast<f32>(height), -4096.0f,
                           4096.0f);
    } else if (mode == 1) {
        if (fov == -1.0)
            fov = 90.0;
        if (aspect == -1.0)
            aspect = height != 0 ? static_cast<double>(width) / height : 1.0;
        MatrixPerspective(projection, static_cast<f32>(fov), static_cast<f32>(aspect), static_cast<f32>(zNear),
                          static_cast<f32>(zFar));
    }
    SetProjectionMatrix(projection);
}

// Parameters arrive as left, bottom, right, top but are passed on as left, right, bottom, top,
// which is the order MatrixOrthographic takes.
void cDirect3D9Renderer::SetOrthographicProjection(double left, double bottom, double right, double top,
                                                   double zNear, double zFar)
{
    sMatrix4 projection;
    MatrixOrthographic(projection, static_cast<f32>(left), static_cast<f32>(right), static_cast<f32>(bottom),
                       static_cast<f32>(top), static_cast<f32>(zNear), static_cast<f32>(zFar));
    SetProjectionMatrix(projection);
}

// The area that viewports and scissor rectangles are clipped to: the bound render target's size
// when there is one, otherwise the client area.
void cDirect3D9Renderer::GetTargetSize(int& width, int& height)
{
    if (IRenderTarget* target = GetCurrentRenderTarget()) {
        width = target->GetWidth();
        height = target->GetHeight();
        return;
    }
    width = ClientWidth();
    height = ClientHeight();
}

// Takes a bottom-left origin, clips the rectangle to the target area and flips it to the device's
// top-left origin. With an 800 x 600 area, x 10, y 20, width 100 and height 50 give X 10, Y 600 -
// 70 = 530, width 100, height 50; x -10 with width 100 becomes X 0 with width 90.
void cDirect3D9Renderer::SetViewport(int x, int y, int width, int height)
{
    if (!m_device)
        return;
    int areaWidth, areaHeight;
    GetTargetSize(areaWidth, areaHeight);
    const int x0 = std::clamp(x, 0, areaWidth), y0 = std::clamp(y, 0, areaHeight);
    // Sums are done in long long so that x + width cannot overflow int before clamping, and the
    // lower bound x0 keeps the width from going negative.
    const long long right = std::clamp<long long>(static_cast<long long>(x) + width, x0, areaWidth);
    const long long top = std::clamp<long long>(static_cast<long long>(y) + height, y0, areaHeight);
    D3DVIEWPORT9 viewport{};
    viewport.X = static_cast<DWORD>(x0);
    viewport.Y = static_cast<DWORD>(areaHeight - top);
    viewport.Width = static_cast<DWORD>(right - x0);
    viewport.Height = static_cast<DWORD>(top - y0);
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    m_device->SetViewport(&viewport);
}

// Returns the device's own top-left-origin viewport, not the bottom-left values SetViewport was
// given; without a device all four values are 0.
void cDirect3D9Renderer::GetViewport(int out[4])
{
    D3DVIEWPORT9 viewport{};
    if (m_device)
        m_device->GetViewport(&viewport);
    out[0] = static_cast<int>(viewport.X);
    out[1] = static_cast<int>(viewport.Y);
    out[2] = static_cast<int>(viewport.Width);
    out[3] = static_cast<int>(viewport.Height);
}

void cDirect3D9Renderer::SetTransform(int mode, const sMatrix4& matrix, bool multiply)
{
    SetTransform(mode, matrix.m, multiply);
}

// A null matrix sets or multiplies by identity. With multiply set, MultiplyTransform combines the
// matrix with the one already on the device instead of replacing it.
void cDirect3D9Renderer::SetTransform(int mode, const float matrix[16], bool multiply)
{
    if (!IsValidMode(mode) || !m_device)
        return;
    sMatrix4 m = sMatrix4::Identity();
    if (matrix)
        std::memcpy(m.m, matrix, sizeof m.m);
    if (multiply)
        m_device->MultiplyTransform(kTransformStates[mode], AsD3D(m));
    else
        m_device->SetTransform(kTransformStates[mode], AsD3D(m));
}

void cDirect3D9Renderer::GetTransform(int mode, float out[16])
{
    // Invalid modes give identity rather than throwing, so out always receives 16 floats.
    const sMatrix4 m = IsValidMode(mode) ? GetDeviceTransform(kTransformStates[mode]) : sMatrix4::Identity();
    std::memcpy(out, m.m, sizeof m.m);
}

// Saves the device's current matrix for the mode; throws on an invalid mode or when kStackDepth
// entries are already saved.
void cDirect3D9Renderer::PushTransform(int mode)
{
    if (!IsValidMode(mode))
        ThrowException("cDirect3D9Renderer::PushTransform : invalid matrix mode %d", mode);
    sTransformStack& stack = m_stacks[mode];
    if (stack.depth >= kStackDepth)
        ThrowException("cDirect3D9Renderer::PushTransform : stack overflow");
    stack.entries[stack.depth++] = GetDeviceTransform(kTransformStates[mode]);
}

// Restores the most recently pushed matrix for the mode onto the device; throws when nothing has
// been pushed.
void cDirect3D9Renderer::PopTransform(int mode)
{
    if (!IsValidMode(mode))
        ThrowException("cDirect3D9Renderer::PopTransform : invalid matrix mode %d", mode);
    sTransformStack& stack = m_stacks[mode];
    if (stack.depth <= 0)
        ThrowException("cDirect3D9Renderer::PopTransform : stack underflow");
    SetDeviceTransform(kTransformStates[mode], stack.entries[--stack.depth]);
}

// Sets the device view from a camera and, when asked, its projection, then rebuilds the camera's
// frustum and records it as current.
void cDirect3D9Renderer::SetCamera(scene::ICamera* camera, bool setProjection)
{
    // Without a camera the view looks from the origin down -z with +y up, and the current camera
    // is cleared.
    if (!camera) {
        sMatrix4 view;
        MatrixLookAt({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, view);
        SetDeviceTransform(D3DTS_VIEW, view);
        SetCurrentCamera(nullptr);
        return;
    }
    // Only cCamera carries the fields read below; any other ICamera is logged and leaves the
    // device and the current camera unchanged.
    auto* cam = dynamic_cast<scene::cCamera*>(camera);
    if (!cam) {
        LogError("cDirect3D9Renderer::SetCamera : unknown camera type\n");
        return;
    }
    if (setProjection) {
        double aspect = cam->aspectRatio;
        // A non-positive or NaN aspect falls back to the client aspect, or 1 when the client
        // height is 0.
        if (!(aspect > 0.0))
            aspect = ClientHeight() != 0 ? static_cast<double>(ClientWidth()) / ClientHeight() : 1.0;
        sMatrix4 projection;
        MatrixPerspective(projection, static_cast<f32>(cam->fieldOfView), static_cast<f32>(aspect),
                          static_cast<f32>(cam->nearPlane), static_cast<f32>(cam->farPlane));
        SetProjectionMatrix(projection);
        cam->projectionChanged = false;
    }
    sMatrix4 view;
    MatrixLookAt(cam->position, cam->position + cam->direction, cam->up, view);
    SetDeviceTransform(D3DTS_VIEW, view);
    // The frustum is computed after both matrices are on the device because CalculateFrustum reads
    // them back from there.
    CalculateFrustum(cam->frustum);
    SetCurrentCamera(cam);
}

// Extracts the six planes from view * projection, the order used with row vectors. Plane i is
// column 3 plus sign[i] times column 0, 1 or 2, giving the pairs 3 - 0, 3 + 0, 3 + 1, 3 - 1, 3 -
// 2, 3 + 2, each scaled so its normal has unit length.
void cDirect3D9Renderer::CalculateFrustum(scene::cFrustum* frustum)
{
    if (!frustum)
        return;
    const sMatrix4 m = GetDeviceTransform(D3DTS_VIEW) * GetDeviceTransform(D3DTS_PROJECTION);
    // Reads entries c, 4 + c, 8 + c and 12 + c, which is column c of a matrix stored row by row.
    auto column = [&m](int c) { return sVector4(m[c], m[4 + c], m[8 + c], m[12 + c]); };
    const sVector4 c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
    const f32 sign[6] = {-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
    const sVector4* axis[6] = {&c0, &c0, &c1, &c1, &c2, &c2};
    for (int i = 0; i < 6; ++i) {
        const sVector4& c = *axis[i];
        const f32 a = c3.x + sign[i] * c.x, b = c3.y + sign[i] * c.y, cc = c3.z + sign[i] * c.z;
        const f32 d = c3.w + sign[i] * c.w;
        const f32 length = std::sqrt(a * a + b * b + cc * cc);
        // A degenerate plane with a zero-length normal is stored as all zeros instead of dividing
        // by zero.
        const f32 scale = length > 0.0f ? 1.0f / length : 0.0f;
        frustum->SetPlane(i, a * scale, b * scale, cc * scale, d * scale);
    }
}

// Projects a world point through the device's current world, view and projection matrices into the
// current viewport; out stays zero without a device.
void cDirect3D9Renderer::Project(sVector3& out, const sVector3& world)
{
    out = sVector3();
    if (!m_device)
        return;
    D3DVIEWPORT9 viewport{};
    m_device->GetViewport(&viewport);
    const D3DXMATRIX w = ToD3DX(GetDeviceTransform(D3DTS_WORLD));
    const D3DXMATRIX v = ToD3DX(GetDeviceTransform(D3DTS_VIEW));
    const D3DXMATRIX p = ToD3DX(GetDeviceTransform(D3DTS_PROJECTION));
    const D3DXVECTOR3 in(world.x, world.y, world.z);
    D3DXVECTOR3 result;
    D3DXVec3Project(&result, &in, &viewport, &p, &v, &w);
    // D3DXVec3Project returns y growing downwards; subtracting from the client rectangle's bottom
    // turns it into the bottom-up y used elsewhere.
    out = {result.x, static_cast<f32>(m_clientRect.bottom) - result.y, result.z};
}

// Makes drawing go into the back buffer of a viewport's swap chain, or back to the device's own
// back buffer when viewport is null.
void cDirect3D9Renderer::SetCurrentViewport(IViewport* viewport)
{
    // Setting the same viewport again is a no-op and keeps the held surface.
    if (viewport == GetCurrentViewport())
        return;
    // The previous viewport's back buffer reference is dropped and the device is pointed back at
    // its own back buffer before the new one is looked at, so a failure below leaves drawing going
    // to the device window.
    if (m_viewportSurface) {
        m_viewportSurface->Release();
        m_viewportSurface = nullptr;
        RestoreBackBuffer();
    }
    // The current pointer is cleared first, so every early return below leaves no current
    // viewport.
    SetCurrentViewportPointer(nullptr);
    if (!viewport || !m_device)
        return;
    auto* d3dViewport = dynamic_cast<cDirect3D9Viewport*>(viewport);
    if (!d3dViewport) {
        LogError("cDirect3D9Renderer::SetCurrentViewport : unknown viewport type\n");
        return;
    }
    IDirect3DSurface9* surface = nullptr;
    // GetBackBuffer adds a reference, which m_viewportSurface keeps until the viewport changes or
    // the renderer is destroyed.
    if (FAILED(d3dViewport->GetSwapChain()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface)) || !surface) {
        LogError("cDirect3D9Renderer::SetCurrentViewport : failed to get the back buffer\n");
        return;
    }
    m_viewportSurface = surface;
    m_device->SetRenderTarget(0, surface);
    SetCurrentViewportPointer(viewport);
}

void cDirect3D9Renderer::RestoreBackBuffer()
{
    // Drawing goes back to the device's own window, not into a released chain.
    IDirect3DSurface9* back = nullptr;
    // The reference GetBackBuffer adds is released right after the surface is set as the target,
    // so this method keeps none.
    if (m_device && SUCCEEDED(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) && back) {
        m_device->SetRenderTarget(0, back);
        back->Release();
    }
}

// Called when a viewport goes away; if it is the current one, drawing is moved back to the
// device's back buffer first.
void cDirect3D9Renderer::ForgetResource(IViewport* viewport)
{
    if (viewport && viewport == GetCurrentViewport())
        SetCurrentViewport(nullptr);
}

// ---------------------------------------------------------------------------
// States
// ---------------------------------------------------------------------------

void cDirect3D9Renderer::ApplyAlphaTest(eCompareFunc func, float ref)
{
    // CMP_OFF switches alpha testing off; any other function enables it with a reference built
    // from ref.
    if (!m_device)
        return;
    if (func == CMP_OFF) {
        m_device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        return;
    }
    const f32 scaled = ref * 255.0f;
    // Truncates rather than rounds, unlike RoundChannel: ref 0.5 scales to 127.5 and gives 127;
    // values at or above 1 give 255 and NaN or negatives give 0.
    const DWORD reference = scaled > 0.0f ? (scaled >= 255.0f ? 255u : static_cast<DWORD>(scaled)) : 0u;
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_device->SetRenderState(D3DRS_ALPHAREF, reference);
    m_device->SetRenderState(D3DRS_ALPHAFUNC, kCompareFuncs[func]);
}

void cDirect3D9Renderer::ApplyBlendMode(eBlendFactor src, eBlendFactor dst)
{
    if (!m_device)
        return;
    // Either factor being BLEND_NONE disables blending; the source and destination factors on the
    // device are then left as they were.
    if (src == BLEND_NONE || dst == BLEND_NONE) {
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        return;
    }
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, kBlendFactors[src]);
    m_device->SetRenderState(D3DRS_DESTBLEND, kBlendFactors[dst]);
}

// Any mode other than FILL_WIREFRAME draws solid.
void cDirect3D9Renderer::ApplyFillMode(int mode)
{
    if (m_device)
        m_device->SetRenderState(D3DRS_FILLMODE, mode == FILL_WIREFRAME ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
}

void cDirect3D9Renderer::ApplyCullMode(eCullMode mode)
{
    if (m_device)
        m_device->SetRenderState(D3DRS_CULLMODE, kCullModes[mode]);
}

void cDirect3D9Renderer::ApplyDepthWrite(bool enable)
{
    if (m_device)
        m_device->SetRenderState(D3DRS_ZWRITEENABLE, enable ? TRUE : FALSE);
}

void cDirect3D9Renderer::ApplyTexture(ITexture* texture, int stage)
{
    if (!m_device)
        return;
    // On a device that can sample only one texture at once, every stage is sent to unit 0.
    const int unit = m_caps.MaxSimultaneousTextures <= 1 ? 0 : stage;
    if (!texture) {
        m_device->SetTexture(static_cast<DWORD>(unit), nullptr);
        return;
    }
    // Only 2D textures bind themselves; any other texture kind leaves the unit as it was.
    if (auto* texture2D = dynamic_cast<ITexture2D*>(texture))
        texture2D->Bind(unit);
}

void cDirect3D9Renderer::ApplyFogMode(eFogMode mode)
{
    if (!m_device)
        return;
    if (mode == FOG_OFF) {
        m_device->SetRenderState(D3DRS_FOGENABLE, FALSE);
        return;
    }
    // Indexed by eFogMode, giving table fog; FOG_OFF has already returned, so entry 0 is not sent
    // from here.
    static constexpr DWORD kTableModes[kFogModeCount] = {D3DFOG_NONE, D3DFOG_LINEAR, D3DFOG_EXP, D3DFOG_EXP2};
    m_device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    m_device->SetRenderState(D3DRS_FOGTABLEMODE, kTableModes[mode]);
}

void cDirect3D9Renderer::SetBlendColor(float r, float g, float b, float a)
{
    if (m_device)
        m_device->SetRenderState(D3DRS_BLENDFACTOR, ToD3DColor(sColor(r, g, b, a)));
}

// Only param 0 is handled. Channels are rounded and packed as A, R, G, B, so rgba (1, 0.5, 0, 1)
// gives 0xFFFF8000.
void cDirect3D9Renderer::SetFogColor(int param, const float rgba[4])
{
    if (param != 0 || !rgba || !m_device)
        return;
    const DWORD color = (RoundChannel(rgba[3]) << 24) | (RoundChannel(rgba[0]) << 16) | (RoundChannel(rgba[1]) << 8) |
                        RoundChannel(rgba[2]);
    m_device->SetRenderState(D3DRS_FOGCOLOR, color);
}

// Param 0 sets fog start, 1 fog end and 2 fog density, each sent as float bits; other params are
// ignored.
void cDirect3D9Renderer::SetFogParameter(int param, float value)
{
    static constexpr D3DRENDERSTATETYPE kStates[3] = {D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGDENSITY};
    if (param < 0 || param > 2 || !m_device)
        return;
    m_device->SetRenderState(kStates[param], FloatBits(value));
}

// Enable 0 turns off every clip plane; enable 1 turns on only this index and turns the others off,
// so index 2 sets the mask to 4. Other enable values, bad indices and a null plane are ignored.
void cDirect3D9Renderer::SetClipPlane(int index, int enable, const float plane[4])
{
    if (!m_device)
        return;
    if (enable == 0) {
        m_device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
        return;
    }
    if (enable != 1 || index < 0 || index >= kMaxClipPlanes || !plane)
        return;
    m_device->SetRenderState(D3DRS_CLIPPLANEENABLE, 1u << index);
    // Without a shader the plane goes to the device as given.
    if (!GetCurrentShader()) {
        m_device->SetClipPlane(static_cast<DWORD>(index), plane);
        return;
    }
    // With a shader the plane is in clip space.
    const sMatrix4 worldViewProjection = GetDeviceTransform(D3DTS_WORLD) * GetDeviceTransform(D3DTS_VIEW) *
                                         GetDeviceTransform(D3DTS_PROJECTION);
    const D3DXMATRIX m = ToD3DX(worldViewProjection);
    D3DXMATRIX inverse, inverseTranspose;
    // A singular world-view-projection matrix leaves the device plane as it was, although the
    // plane's enable bit has already been set above.
    if (!D3DXMatrixInverse(&inverse, nullptr, &m))
        return;
    // Planes are transformed by the inverse transpose of the point transform, which keeps a point
    // on the plane on the transformed plane.
    D3DXMatrixTranspose(&inverseTranspose, &inverse);
    const D3DXPLANE in(plane[0], plane[1], plane[2], plane[3]);
    D3DXPLANE out;
    D3DXPlaneTransform(&out, &in, &inverseTranspose);
    const float transformed[4] = {out.a, out.b, out.c, out.d};
    m_device->SetClipPlane(static_cast<DWORD>(index), transformed);
}

// The rectangle is x0, y0, x1, y1; corners are truncated to int and turned into a width and
// height, so {10.7, 20, 110.2, 70} becomes x 10, y 20, width 100, height 50.
void cDirect3D9Renderer::SetScissor(bool enable, const float rect[4])
{
    if (!enable || !rect) {
        SetScissor(false, 0, 0, 0, 0);
        return;
    }
    const int x0 = static_cast<int>(rect[0]), y0 = static_cast<int>(rect[1]);
    SetScissor(true, x0, y0, static_cast<int>(rect[2]) - x0, static_cast<int>(rect[3]) - y0);
}

// Takes a bottom-left origin like SetViewport: with a 600-high area, y 20 and height 50 give
// device top 530 and bottom 580.
void cDirect3D9Renderer::SetScissor(bool enable, int x, int y, int width, int height)
{
    if (!m_device)
        return;
    if (!enable) {
        m_device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
        return;
    }
    int areaWidth, areaHeight;
    GetTargetSize(areaWidth, areaHeight);
    // Bottom-left origin, as for viewports; clipped to what is drawn into.
    const long long x0 = std::clamp<long long>(x, 0, areaWidth), y0 = std::clamp<long long>(y, 0, areaHeight);
    const long long x1 = std::clamp<long long>(static_cast<long long>(x) + width, x0, areaWidth);
    const long long y1 = std::clamp<long long>(static_cast<long long>(y) + height, y0, areaHeight);
    RECT r;
    r.left = static_cast<LONG>(x0);
    r.right = static_cast<LONG>(x1);
    r.top = static_cast<LONG>(areaHeight - y1);
    r.bottom = static_cast<LONG>(areaHeight - y0);
    m_device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    m_device->SetScissorRect(&r);
}

void cDirect3D9Renderer::SetStencilTest(bool enable)
{
    if (m_device)
        m_device->SetRenderState(D3DRS_STENCILENABLE, enable ? TRUE : FALSE);
}

// An invalid function changes nothing; a valid one also sets the reference and, through
// SetStencilMask, the read mask.
void cDirect3D9Renderer::SetStencilFunc(eCompareFunc func, int ref, u32 mask)
{
    if (!m_device || !IsValid(func))
        return;
    m_device->SetRenderState(D3DRS_STENCILFUNC, kCompareFuncs[func]);
    m_device->SetRenderState(D3DRS_STENCILREF, static_cast<DWORD>(ref));
    SetStencilMask(mask);
}

// All three operations are checked before any is sent, so one invalid value leaves all three
// device states unchanged.
void cDirect3D9Renderer::SetStencilOp(eStencilOp fail, eStencilOp depthFail, eStencilOp pass)
{
    if (!m_device || !IsValid(fail) || !IsValid(depthFail) || !IsValid(pass))
        return;
    m_device->SetRenderState(D3DRS_STENCILFAIL, kStencilOps[fail]);
    m_device->SetRenderState(D3DRS_STENCILZFAIL, kStencilOps[depthFail]);
    m_device->SetRenderState(D3DRS_STENCILPASS, kStencilOps[pass]);
}

void cDirect3D9Renderer::SetStencilMask(u32 mask)
{
    if (m_device)
        m_device->SetRenderState(D3DRS_STENCILMASK, mask);
}

void cDirect3D9Renderer::SetDepthFunc(eCompareFunc func)
{
    if (m_device && IsValid(func))
        m_device->SetRenderState(D3DRS_ZFUNC, kCompareFuncs[func]);
}

// The minimum point size is set to the same value, so distance scaling cannot draw points smaller
// than size.
void cDirect3D9Renderer::SetPointSize(float size)
{
    if (!m_device)
        return;
    m_device->SetRenderState(D3DRS_POINTSIZE, FloatBits(size));
    m_device->SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(size));
}

void cDirect3D9Renderer::SetLighting(bool enable)
{
    if (m_device)
        m_device->SetRenderState(D3DRS_LIGHTING, enable ? TRUE : FALSE);
}

void cDirect3D9Renderer::EnableLight(int index, bool enable)
{
    if (m_device && index >= 0)
        m_device->LightEnable(static_cast<DWORD>(index), enable ? TRUE : FALSE);
}

// Sets the light with fixed diffuse and ambient colours and then a fixed white-diffuse material,
// so each call also replaces the device material.
void cDirect3D9Renderer::SetLight(int index, const sLightDesc* desc)
{
    if (!m_device || index < 0 || !desc)
        return;
    D3DLIGHT9 light{};
    if (desc->type == LIGHT_POINT)
        light.Type = D3DLIGHT_POINT;
    else if (desc->type == LIGHT_DIRECTIONAL)
        light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.6f, 0.6f, 0.6f, 1.0f};
    light.Ambient = {0.4f, 0.4f, 0.4f, 1.0f};
    light.Position = {desc->position.x, desc->position.y, desc->position.z};
    // The direction is negated before it is sent to the device.
    light.Direction = {-desc->direction.x, -desc->direction.y, -desc->direction.z};
    light.Range = 0.0f;
    m_device->SetLight(static_cast<DWORD>(index), &light);
    D3DMATERIAL9 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {0.6f, 0.6f, 0.6f, 1.0f};
    m_device->SetMaterial(&material);
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

int cDirect3D9Renderer::GetMaxAnisotropy()
{
    return static_cast<int>(m_caps.MaxAnisotropy);
}

int cDirect3D9Renderer::GetMaxTextureUnits()
{
    return static_cast<int>(m_caps.MaxSimultaneousTextures);
}

// Answers from the caps read at device creation; a feature not listed in the switch throws.
bool cDirect3D9Renderer::QueryFeature(eRendererFeature feature)
{
    const DWORD vs = m_caps.VertexShaderVersion, ps = m_caps.PixelShaderVersion;
    switch (feature) {
    case FEATURE_RENDER_TO_TARGET:
        return m_caps.NumSimultaneousRTs >= 1;
    case FEATURE_ANISOTROPIC_FILTERING:
        return (m_caps.RasterCaps & D3DPRASTERCAPS_ANISOTROPY) != 0;
    case FEATURE_CUBE_TEXTURES:
        return (m_caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) != 0;
    case FEATURE_NP2_CUBE_TEXTURES:
        // Non-power-of-two cube textures count as supported when the cube-power-of-two restriction
        // bit is clear.
        return (m_caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP_POW2) == 0;
    case FEATURE_MIPMAPPED_CUBE_TEXTURES:
        return (m_caps.TextureCaps & D3DPTEXTURECAPS_MIPCUBEMAP) != 0;
    case FEATURE_NP2_TEXTURES:
        // Always reported as unsupported, whatever the caps say.
        return false;
    case FEATURE_VERTEX_SHADERS_1_1:
        return vs >= D3DVS_VERSION(1, 1);
    case FEATURE_VERTEX_SHADERS_2_0:
        return vs >= D3DVS_VERSION(2, 0);
    case FEATURE_VERTEX_SHADERS_3_0:
        return vs >= D3DVS_VERSION(3, 0);
    case FEATURE_FRAGMENT_SHADERS_1_1:
        return ps >= D3DPS_VERSION(1, 1);
    case FEATURE_FRAGMENT_SHADERS_1_2:
        return ps >= D3DPS_VERSION(1, 2);
    case FEATURE_FRAGMENT_SHADERS_1_3:
        return ps >= D3DPS_VERSION(1, 3);
    case FEATURE_FRAGMENT_SHADERS_1_4:
        return ps >= D3DPS_VERSION(1, 4);
    case FEATURE_FRAGMENT_SHADERS_2_0:
        return ps >= D3DPS_VERSION(2, 0);
    case FEATURE_FRAGMENT_SHADERS_3_0:
        return ps >= D3DPS_VERSION(3, 0);
    }
    ThrowException("cDirect3D9Render::QueryFeature : unhandled feature %d", static_cast<int>(feature));
}

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------

void cDirect3D9Renderer::BeginFrame(const sColor& color)
{
    if (!m_device)
        return;
    // Stencil is cleared only with D24S8, the only format DepthStencilFormatFor can give that has
    // a stencil part; asking to clear stencil on a format without one makes Clear fail.
    DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    if (m_depthFormat == D3DFMT_D24S8)
        flags |= D3DCLEAR_STENCIL;
    m_device->Clear(0, nullptr, flags, ToD3DColor(color), 1.0f, 0);
    m_device->BeginScene();
}

// Clears with the stored clear colour.
void cDirect3D9Renderer::BeginFrame()
{
    BeginFrame(m_clearColor);
}

void cDirect3D9Renderer::EndFrame()
{
    if (!m_device)
        return;
    m_device->EndScene();
    HRESULT hr;
    // With a current viewport, the frame goes to its swap chain and is shown in that viewport's
    // window; otherwise the device presents its own back buffer.
    auto* viewport = dynamic_cast<cDirect3D9Viewport*>(GetCurrentViewport());
    if (viewport)
        hr = viewport->GetSwapChain()->Present(nullptr, nullptr, viewport->GetWindow(), nullptr, 0);
    else
        hr = m_device->Present(nullptr, nullptr, nullptr, nullptr);
    // A lost device throws; other Present failures are ignored.
    if (hr == D3DERR_DEVICELOST)
        ThrowException("cDirect3D9Renderer::EndFrame : device lost");
}

// ---------------------------------------------------------------------------
// Immediate drawing
// ---------------------------------------------------------------------------

void cDirect3D9Renderer::DrawUP(D3DPRIMITIVETYPE type, UINT primitives, DWORD fvf, const void* vertices, UINT stride)
{
    // Draws vertices straight from memory with the given vertex format; zero primitives or no
    // device draws nothing.
    if (!m_device || primitives == 0)
        return;
    m_device->SetFVF(fvf);
    m_device->DrawPrimitiveUP(type, primitives, vertices, stride);
    // The device has dropped its stream and indices: bind again next time.
    ForgetBoundBuffers();
}

// Binds to stage 0 only when a texture is given, so a null texture leaves whatever is already
// bound in place.
void cDirect3D9Renderer::BindImmediateTexture(ITexture* texture)
{
    if (texture)
        SetTexture(texture, 0);
}

// Unbinds stage 0 only when a texture was given to the matching Bind call.
void cDirect3D9Renderer::UnbindImmediateTexture(ITexture* texture)
{
    if (texture)
        SetTexture(nullptr, 0);
}

void cDirect3D9Renderer::RenderBox(const sAABB* box, const sColor& color, bool axes)
{
    if (!box)
        return;
    const D3DCOLOR c = ToD3DColor(color);
    const sVector3& a = box->min;
    const sVector3& b = box->max;
    // Bottom rectangle, up, top rectangle, as one strip.
    const sColorVertex strip[9] = {
        {a.x, a.y, a.z, c}, {b.x, a.y, a.z, c}, {b.x, a.y, b.z, c}, {a.x, a.y, b.z, c}, {a.x, a.y, a.z, c},
        {a.x, b.y, a.z, c}, {b.x, b.y, a.z, c}, {b.x, b.y, b.z, c}, {a.x, b.y, b.z, c},
    };
    // Nine vertices make eight segments: the bottom rectangle closed on itself, one vertical edge,
    // then three top edges; the edge list below adds the fourth top edge and the remaining three
    // verticals, giving all 12 edges.
    DrawUP(D3DPT_LINESTRIP, 8, kColorFVF, strip, sizeof(sColorVertex));
    const sColorVertex edges[8] = {
        {a.x, b.y, b.z, c}, {a.x, b.y, a.z, c}, {b.x, a.y, a.z, c}, {b.x, b.y, a.z, c},
        {b.x, a.y, b.z, c}, {b.x, b.y, b.z, c}, {a.x, a.y, b.z, c}, {a.x, b.y, b.z, c},
    };
    DrawUP(D3DPT_LINELIST, 4, kColorFVF, edges, sizeof(sColorVertex));
    // Axes of length 1 are drawn at the box centre, the midpoint of min and max.
    if (axes)
        RenderAxes((a + b) * 0.5f, 1.0f);
}

void cDirect3D9Renderer::RenderSolidBox(const sAABB* box, const sColor& color)
{
    if (!box || !m_device)
        return;
    const D3DCOLOR c = ToD3DColor(color);
    const sVector3& a = box->min;
    const sVector3& b = box->max;
    // Corners 0..3 lie at min z and 4..7 at max z, so each index in kIndices selects a corner from
    // that layout.
    const sColorVertex corners[8] = {
        {a.x, a.y, a.z, c}, {b.x, a.y, a.z, c}, {b.x, b.y, a.z, c}, {a.x, b.y, a.z, c},
        {a.x, a.y, b.z, c}, {b.x, a.y, b.z, c}, {b.x, b.y, b.z, c}, {a.x, b.y, b.z, c},
    };
    static constexpr u16 kIndices[36] = {
        0, 2, 1, 0, 3, 2, // -z
        4, 5, 6, 4, 6, 7, // +z
        0, 1, 5, 0, 5, 4, // -y
        3, 6, 2, 3, 7, 6, // +y
        0, 4, 7, 0, 7, 3, // -x
        1, 2, 6, 1, 6, 5, // +x
    };
    m_device->SetFVF(kColorFVF);
    // Twelve triangles over eight vertices; the indices are 16-bit, matching D3DFMT_INDEX16.
    m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 8, 12, kIndices, D3DFMT_INDEX16, corners,
                                     sizeof(sColorVertex));
    ForgetBoundBuffers();
}

void cDirect3D9Renderer::RenderRect2D(ITexture* texture, const float rect[4], const float uv[4], const sColor& color)
{
    // A null rect draws nothing; a null uv uses the full 0..1 range.
    if (!rect)
        return;
    // Images are stored bottom row first, so v 0 at y0 shows them upright.
    static constexpr float kFullUV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (!uv)
        uv = kFullUV;
    const D3DCOLOR c = ToD3DColor(color);
    // Every corner is moved by half a unit in x and y before drawing.
    const f32 x0 = rect[0] + 0.5f, y0 = rect[1] + 0.5f, x1 = rect[2] + 0.5f, y1 = rect[3] + 0.5f;
    // Corner (x0, y0) takes (uv[0], uv[1]) and corner (x1, y1) takes (uv[2], uv[3]).
    const sTexturedVertex quad[4] = {
        {x0, y0, 0.0f, c, uv[0], uv[1]},
        {x1, y0, 0.0f, c, uv[2], uv[1]},
        {x0, y1, 0.0f, c, uv[0], uv[3]},
        {x1, y1, 0.0f, c, uv[2], uv[3]},
    };
    // The strip order makes triangles (x0,y0)(x1,y0)(x0,y1) and (x1,y0)(x0,y1)(x1,y1), together
    // covering the whole rectangle.
    BindImmediateTexture(texture);
    DrawUP(D3DPT_TRIANGLESTRIP, 2, kTexturedFVF, quad, sizeof(sTexturedVertex));
    UnbindImmediateTexture(texture);
}

void cDirect3D9Renderer::RenderLine2D(const sVector2& a, const sVector2& b, const sColor& color)
{
    // Drawn with z 0 through whatever transforms are on the device.
    const D3DCOLOR c = ToD3DColor(color);
    const sColorVertex line[2] = {{a.x, a.y, 0.0f, c}, {b.x, b.y, 0.0f, c}};
    DrawUP(D3DPT_LINELIST, 1, kColorFVF, line, sizeof(sColorVertex));
}

void cDirect3D9Renderer::RenderTriangle2D(const sVector2& a, const sVector2& b, const sVector2& c,
                                          const sColor& color)
{
    const D3DCOLOR d = ToD3DColor(color);
    const sColorVertex triangle[3] = {{a.x, a.y, 0.0f, d}, {b.x, b.y, 0.0f, d}, {c.x, c.y, 0.0f, d}};
    DrawUP(D3DPT_TRIANGLELIST, 1, kColorFVF, triangle, sizeof(sColorVertex));
}

void cDirect3D9Renderer::RenderLine3D(const sVector3& a, const sVector3& b, const sColor& color)
{
    const D3DCOLOR c = ToD3DColor(color);
    const sColorVertex line[2] = {ColorVertex(a, c), ColorVertex(b, c)};
    DrawUP(D3DPT_LINELIST, 1, kColorFVF, line, sizeof(sColorVertex));
}

void cDirect3D9Renderer::RenderTriangle3D(ITexture* texture, const sVector3& a, const sVector3& b, const sVector3& c,
                                          const sColor& color)
{
    const D3DCOLOR d = ToD3DColor(color);
    // Fixed texture coordinates: a at (0,0), b at (1,0) and c at (0,1).
    const sTexturedVertex triangle[3] = {
        {a.x, a.y, a.z, d, 0.0f, 0.0f},
        {b.x, b.y, b.z, d, 1.0f, 0.0f},
        {c.x, c.y, c.z, d, 0.0f, 1.0f},
    };
    BindImmediateTexture(texture);
    DrawUP(D3DPT_TRIANGLELIST, 1, kTexturedFVF, triangle, sizeof(sTexturedVertex));
    UnbindImmediateTexture(texture);
}

void cDirect3D9Renderer::RenderQuad3D(ITexture* texture, const sVector3 corners[4], const float uv[4],
                                      const sColor& color)
{
    // A null corner array or uv draws nothing.
    if (!corners || !uv)
        return;
    const D3DCOLOR c = ToD3DColor(color);
    // Corners: (left, bottom), (left, top), (right, top), (right, bottom).
    const sTexturedVertex quad[4] = {
        {corners[0].x, corners[0].y, corners[0].z, c, uv[0], uv[3]},
        {corners[1].x, corners[1].y, corners[1].z, c, uv[0], uv[1]},
        {corners[2].x, corners[2].y, corners[2].z, c, uv[2], uv[1]},
        {corners[3].x, corners[3].y, corners[3].z, c, uv[2], uv[3]},
    };
    BindImmediateTexture(texture);
    // A fan over four vertices makes triangles 0-1-2 and 0-2-3.
    DrawUP(D3DPT_TRIANGLEFAN, 2, kTexturedFVF, quad, sizeof(sTexturedVertex));
    UnbindImmediateTexture(texture);
}

// Samples evaluate at t = i / segments for i = 0..segments and joins the points in white as one
// line strip; with 4 segments t runs 0, 0.25, 0.5, 0.75, 1, giving 5 vertices and 4 lines.
template <class tEvaluate>
void cDirect3D9Renderer::RenderCurve(const char* operation, int segments, tEvaluate&& evaluate)
{
    // Fewer than two segments throws, naming the calling operation in the message.
    if (segments < 2)
        ThrowException("cDirect3D9Renderer::%s : invalid point count", operation);
    const D3DCOLOR white = D3DCOLOR_ARGB(255, 255, 255, 255);
    std::vector<sColorVertex> strip(static_cast<size_t>(segments) + 1);
    for (int i = 0; i <= segments; ++i)
        strip[i] = ColorVertex(evaluate(static_cast<f32>(i) / static_cast<f32>(segments)), white);
    DrawUP(D3DPT_LINESTRIP, static_cast<UINT>(segments), kColorFVF, strip.data(), sizeof(sColorVertex));
}

void cDirect3D9Renderer::RenderBezier2(const sVector3 points[3], int segments)
{
    if (!points && segments >= 2)
        return;
    // Quadratic Bernstein weights: at t 0.5 the point is 0.25 p0 + 0.5 p1 + 0.25 p2.
    RenderCurve("RenderBezier2", segments, [points](f32 t) {
        const f32 s = 1.0f - t;
        return points[0] * (s * s) + points[1] * (2.0f * t * s) + points[2] * (t * t);
    });
}

void cDirect3D9Renderer::RenderBezier3(const sVector3 points[4], int segments)
{
    if (!points && segments >= 2)
        return;
    // Cubic Bernstein weights: at t 0.5 each end point weighs 0.125 and each inner point 0.375.
    RenderCurve("RenderBezier3", segments, [points](f32 t) {
        const f32 s = 1.0f - t;
        return points[0] * (s * s * s) + points[1] * (3.0f * t * s * s) + points[2] * (3.0f * t * t * s) +
               points[3] * (t * t * t);
    });
}

// Draws from the vertex stream already bound on the device; PrimCount throws for an unhandled
// type, and a count giving no primitives draws nothing.
void cDirect3D9Renderer::RenderPrimitives(ePrimitiveType type, int startVertex, int vertexCount)
{
    const int primitives = PrimCount(type, vertexCount);
    if (primitives <= 0 || startVertex < 0 || !m_device)
        return;
    m_device->DrawPrimitive(kPrimitiveTypes[type], static_cast<UINT>(startVertex), static_cast<UINT>(primitives));
}

void cDirect3D9Renderer::RenderIndexedPrimitivesRange(ePrimitiveType type, int, int startIndex, int vertexCount,
                                                      int indexCount)
{
    // The primitive count comes from the index count; the second parameter is unused, and the base
    // vertex and minimum index are both 0, so vertexCount must cover every vertex the indices
    // reach.
    const int primitives = PrimCount(type, indexCount);
    if (primitives <= 0 || startIndex < 0 || vertexCount < 0 || !GetCurrentVertexBuffer() || !m_device)
        return;
    m_device->DrawIndexedPrimitive(kPrimitiveTypes[type], 0, 0, static_cast<UINT>(vertexCount),
                                   static_cast<UINT>(startIndex), static_cast<UINT>(primitives));
}

void cDirect3D9Renderer::RenderIndexedPrimitives(ePrimitiveType type, int, int vertexCount, int indexCount)
{
    const int primitives = PrimCount(type, indexCount);
    if (primitives <= 0 || vertexCount < 0 || !m_device)
        return;
    // Starts at index 0 and, unlike the range version, does not ask for a current vertex buffer
    // first.
    m_device->DrawIndexedPrimitive(kPrimitiveTypes[type], 0, 0, static_cast<UINT>(vertexCount), 0,
                                   static_cast<UINT>(primitives));
}

// ---------------------------------------------------------------------------
// Resources
// ---------------------------------------------------------------------------

IMaterial* cDirect3D9Renderer::CreateMaterial()
{
    // Allocation failure is logged and returns null, while NewShader and NewFont throw instead.
    auto* material = new (std::nothrow) cDirect3D9Material(m_device, this);
    if (!material)
        LogError("cDirect3D9Renderer::CreateMaterial : failed to allocate memory\n");
    return material;
}

IShader* cDirect3D9Renderer::CreateShaderFromFile(const std::string& file, const std::string& vertexDefines,
                                                  const std::string& fragmentDefines)
{
    // The file name is mapped to its Direct3D 9 form before the common loading code runs.
    return cCommonRenderer::CreateShaderFromFile(GetDirect3D9ShaderFileName(file), vertexDefines, fragmentDefines);
}

IShader* cDirect3D9Renderer::CreateShader(const std::string&, const std::vector<std::string>&,
                                          const std::vector<std::string>&)
{
    ThrowException("cDirect3D9Renderer::CreateShader : not implemented yet");
}

// Called by the common shader code to make the device-specific object; it shares this renderer's
// device.
cCommonShader* cDirect3D9Renderer::NewShader(const std::string& name)
{
    auto* shader = new (std::nothrow) cDirect3D9Shader(name, m_device, this);
    if (!shader)
        ThrowException("failed to allocate memory for shader");
    return shader;
}

cCommonFont* cDirect3D9Renderer::NewFont(const std::string& name)
{
    auto* font = new (std::nothrow) cDirect3D9Font(name, this, m_device);
    if (!font)
        ThrowException("failed to allocate memory for font");
    return font;
}

// The last parameter is ignored. A target whose Create fails is deleted here, so callers get
// either a usable target or null.
IRenderTarget* cDirect3D9Renderer::CreateRenderTarget(int width, int height, eRenderTargetFormat format, int)
{
    Log("Creating render target... ");
    auto* target = new (std::nothrow) cDirect3D9RenderTarget(this, m_device);
    if (!target) {
        Log("failed to allocate memory\n");
        return nullptr;
    }
    if (!target->Create(width, height, format)) {
        Log("failed\n");
        delete target;
        return nullptr;
    }
    Log("succeeded\n");
    return target;
}

IOcclusionQuery* cDirect3D9Renderer::CreateOcclusionQuery()
{
    try {
        // The query's constructor throws cException on failure; the error is logged and null is
        // returned.
        return new cDirect3D9OcclusionQuery(m_device);
    } catch (const cException& e) {
        LogCreationFailure("CreateOcclusionQuery", e);
    }
    return nullptr;
}

IViewport* cDirect3D9Renderer::CreateViewport(HWND window)
{
    try {
        // A missing device is thrown so that it is logged by the same handler as a failing
        // viewport constructor.
        if (!m_device)
            ThrowException("cDirect3D9Viewport::Create : no device");
        return new cDirect3D9Viewport(this, m_device, window);
    } catch (const cException& e) {
        LogCreationFailure("CreateViewport", e);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Engine entry points
// ---------------------------------------------------------------------------

IRenderer* CreateDirect3D9Renderer(const sEngineDesc* desc, HWND window, int width, int height, bool fullscreen)
{
    // Returns null on allocation or creation failure; a half-made renderer is deleted, and its
    // destructor releases whatever device objects were already made.
    auto* renderer = new (std::nothrow) cDirect3D9Renderer();
    if (!renderer) {
        LogError("CreateDirect3D9Renderer : failed to allocate memory\n");
        return nullptr;
    }
    if (!renderer->Create(desc, window, width, height, fullscreen)) {
        delete renderer;
        return nullptr;
    }
    return renderer;
}

// Deletes through the interface pointer; a null renderer is a no-op.
void DestroyRenderer(IRenderer* renderer)
{
    delete renderer;
}

} // namespace quorbel::video
