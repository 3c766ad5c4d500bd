/*
 * Implements the Direct3D 9 device on an OpenGL context opened on the SDL window behind an HWND.
 * Create makes the context; Initialise then creates the GL objects kept until destruction, checks
 * the present parameters and builds the implicit swap chain and automatic depth buffer, and
 * ResetState brings device state to its defaults, as Reset does again later. Setters mostly record
 * state and raise dirty flags; Clear attaches targets only when m_targetsDirty is set. The
 * On...Destroyed hooks clear the bindings that name an object going away. Present blits the
 * resolved back buffer to the window and prints statistics chosen by QUORBEL_STATS.
 */
#include "device.h"

#include "d3d9_object.h"
#include "d3d9_test_hooks.h"
#include "direct3d9.h"
#include "gl_translate.h"
#include "multisample.h"
#include "query.h"
#include "texture.h"

#include "platform/windows/win_environment.h"
#include "platform/windows/win_internal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorbel::d3d {

namespace {

// Largest width, height or cube edge the creation calls accept; anything beyond it fails with
// D3DERR_INVALIDCALL.
constexpr UINT kMaxTextureSize = 8192;

cSurface* SurfaceOf(IDirect3DSurface9* surface)
{
    // Yields nullptr for a null pointer or a surface that is not a cSurface, which callers then
    // reject as an invalid call.
    return dynamic_cast<cSurface*>(surface);
}

// The format a swap chain stores its back buffer in.
const sFormatInfo& BackBufferFormat(const D3DPRESENT_PARAMETERS& parameters)
{
    // A8R8G8B8 is kept; every other requested format becomes X8R8G8B8.
    return *FindFormat(parameters.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);
}

// Present parameters Direct3D 9 takes: a depth format for an automatic depth
// buffer, and a multisample type only with DISCARD and in a type both
// buffers can have.
bool ValidParameters(const D3DPRESENT_PARAMETERS& parameters)
{
    // The depth format is looked up only when an automatic depth buffer is asked for.
    const sFormatInfo* depth =
        parameters.EnableAutoDepthStencil ? FindFormat(parameters.AutoDepthStencilFormat) : nullptr;
    if (parameters.EnableAutoDepthStencil && (!depth || depth->kind != eFormatKind::Depth))
        return false;
    // Without multisampling the quality must be 0.
    if (parameters.MultiSampleType == D3DMULTISAMPLE_NONE)
        return parameters.MultiSampleQuality == 0;
    const D3DMULTISAMPLE_TYPE type = parameters.MultiSampleType;
    const DWORD quality = parameters.MultiSampleQuality;
    // SamplesFor gives zero for a type and quality a format cannot have, so a zero count for
    // either buffer rejects the parameters.
    return parameters.SwapEffect == D3DSWAPEFFECT_DISCARD && SamplesFor(type, quality, BackBufferFormat(parameters)) &&
           (!depth || SamplesFor(type, quality, *depth));
}

} // namespace

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

HRESULT cDevice::Create(cDirect3D9* d3d, HWND window, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters,
                        cDevice** device)
{
    // The parameters' device window wins over the focus window, and it must map to an SDL window.
    HWND deviceWindow = parameters.hDeviceWindow ? parameters.hDeviceWindow : window;
    SDL_Window* sdlWindow = WinInternalGetSDLWindow(deviceWindow);
    if (!sdlWindow)
        return D3DERR_INVALIDCALL;
    std::string error;
    std::unique_ptr<cGLContext> context = cGLContext::Create(sdlWindow, error);
    if (!context)
    {
        std::fprintf(stderr, "Direct3D 9: %s\n", error.c_str());
        return D3DERR_NOTAVAILABLE;
    }
    // *device is written only on success; when Initialise fails the new device is released
    // instead.
    auto* created = new cDevice(d3d, deviceWindow, behaviorFlags, std::move(context));
    const HRESULT hr = created->Initialise(parameters);
    if (FAILED(hr))
    {
        created->Release();
        return hr;
    }
    *device = created;
    return D3D_OK;
}

cDevice::cDevice(cDirect3D9* d3d, HWND window, DWORD behaviorFlags, std::unique_ptr<cGLContext> context)
    : m_d3d(d3d), m_window(window), m_behaviorFlags(behaviorFlags), m_context(std::move(context))
{
    // The device holds a reference on its Direct3D object until the end of its destructor.
    m_d3d->AddRef();
    std::fill(std::begin(m_fixedGeneration), std::end(m_fixedGeneration), 1);
    // Identity gamma: i * 257 spreads 0..255 over the full 16-bit range, e.g. 255 * 257 = 65535.
    for (int i = 0; i < 256; ++i)
        m_gamma.red[i] = m_gamma.green[i] = m_gamma.blue[i] = static_cast<WORD>(i * 257);
}

HRESULT cDevice::Initialise(const D3DPRESENT_PARAMETERS& parameters)
{
    // The context must be current before any GL call below.
    MakeCurrent();
    cDirect3D9::FillCaps(m_caps);
    m_statTime = std::chrono::steady_clock::now();
    // A software rasterizer emulates anisotropic filtering with many taps per
    // pixel, which makes every minified texture several times slower to draw.
    if (IsSoftwareRenderer())
        m_caps.MaxAnisotropy = 1;
    glCreateVertexArrays(1, &m_vertexArray);
    glBindVertexArray(m_vertexArray);
    glCreateFramebuffers(1, &m_framebuffer);
    glCreateFramebuffers(1, &m_readFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // One sampler object per stage, bound to the texture unit of the same number, so sampler state
    // written to m_samplers[i] applies to stage i.
    glGenSamplers(static_cast<GLsizei>(kSamplers), m_samplers);
    for (DWORD i = 0; i < kSamplers; ++i)
        glBindSampler(i, m_samplers[i]);
    glCreateBuffers(1, &m_upVertexBuffer);
    glCreateBuffers(1, &m_upIndexBuffer);
    // Failing here returns before any swap chain or depth buffer exists; the destructor copes with
    // both being null.
    if (!ValidParameters(parameters))
        return D3DERR_INVALIDCALL;
    SetInitialGLState();
    // The implicit targets get the forced multisample type, while ValidParameters judged the
    // caller's.
    CreateImplicitTargets(ForcedParameters(parameters));
    ResetState();
    return D3D_OK;
}

// ForcedMultiSampleType may replace the requested type for the back buffer's format. When it does,
// quality drops to 0, and if an automatic depth buffer cannot take the new type the caller's
// parameters are kept whole.
D3DPRESENT_PARAMETERS cDevice::ForcedParameters(const D3DPRESENT_PARAMETERS& parameters)
{
    D3DPRESENT_PARAMETERS forced = parameters;
    forced.MultiSampleType = ForcedMultiSampleType(parameters.MultiSampleType, BackBufferFormat(parameters));
    if (forced.MultiSampleType != parameters.MultiSampleType)
    {
        forced.MultiSampleQuality = 0;
        const sFormatInfo* depth =
            parameters.EnableAutoDepthStencil ? FindFormat(parameters.AutoDepthStencilFormat) : nullptr;
        if (depth && forced.MultiSampleType != D3DMULTISAMPLE_NONE && !SamplesFor(forced.MultiSampleType, 0, *depth))
            return parameters;
    }
    return forced;
}

void cDevice::SetInitialGLState()
{
    // Lower-left origin and the 0..1 depth range Direct3D uses, so projection matrices need no
    // rescaling of z.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    // Clip space is flipped in y, which turns Direct3D's clockwise front
    // faces into GL's counter-clockwise ones.
    glFrontFace(GL_CCW);
    // Tightly packed rows for uploads and readbacks: an RGB row 5 pixels wide is 15 bytes, not
    // padded to 16, which ReadBackBufferRGB's buffer size relies on.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Flat shading takes its colour from the first vertex, as in Direct3D.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
}

void cDevice::CreateImplicitTargets(const D3DPRESENT_PARAMETERS& parameters)
{
    // The final true marks the implicit chain; additional chains pass false.
    m_swapChain = new cSwapChain(this, m_context->Window(), parameters, true);
    // The chain's own parameters, which can differ from those asked for, size the depth buffer.
    const D3DPRESENT_PARAMETERS& actual = m_swapChain->Parameters();
    if (parameters.EnableAutoDepthStencil)
    {
        // As many samples as the back buffer got.
        const sFormatInfo& format = *FindFormat(parameters.AutoDepthStencilFormat);
        // The depth buffer takes the back buffer's sample count (0 for single-sampled storage), so
        // BindTargets finds the two matching and attaches it.
        const uint32_t samples = m_swapChain->BackBuffer()->Storage()->Samples();
        auto storage = samples ? cTextureStorage::Multisampled(format, actual.BackBufferWidth,
                                                               actual.BackBufferHeight, samples)
                               : std::make_unique<cTextureStorage>(format, GL_TEXTURE_2D, actual.BackBufferWidth,
                                                                   actual.BackBufferHeight, 1, false);
        m_autoDepth = cSurface::CreateStandalone(this, std::move(storage), D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
        m_autoDepth->MarkImplicit();
        // The reported type is the one the swap chain actually has.
        m_autoDepth->SetMultiSampleType(actual.MultiSampleType);
    }
    m_renderTarget = m_swapChain->BackBuffer();
    // m_autoDepth may be null, which leaves no depth buffer bound.
    m_depthStencil = m_autoDepth;
    m_targetsDirty = true;
}

void cDevice::ReleaseImplicitTargets()
{
    // m_autoDepth and m_swapChain are cleared before their objects are torn down;
    // OnSurfaceDestroyed takes the depth buffer off m_depthStencil, and any surface callback
    // during the chain's Detach or Release finds no back buffer to fall back to.
    if (m_autoDepth)
    {
        cSurface* depth = m_autoDepth;
        m_autoDepth = nullptr;
        OnSurfaceDestroyed(depth);
        depth->DetachFromDevice();
        depth->Release();
    }
    if (m_swapChain)
    {
        cSwapChain* chain = m_swapChain;
        m_swapChain = nullptr;
        chain->Detach();
        chain->Release();
    }
    // The current targets are cleared even when they were the application's own surfaces.
    m_renderTarget = nullptr;
    m_depthStencil = nullptr;
}

void cDevice::ResetState()
{
    // Needs m_swapChain, so this must run after CreateImplicitTargets.
    const D3DPRESENT_PARAMETERS& p = m_swapChain->Parameters();
    m_state.SetDefaults(m_autoDepth != nullptr, p.BackBufferWidth, p.BackBufferHeight);
    // Each stage loses its texture and has every sampler state from ADDRESSU to MAXANISOTROPY
    // pushed to GL, which relies on those enum values being consecutive.
    for (DWORD i = 0; i < kSamplers; ++i)
    {
        m_textures[i] = nullptr;
        glBindTextureUnit(i, 0);
        for (DWORD type = D3DSAMP_ADDRESSU; type <= D3DSAMP_MAXANISOTROPY; ++type)
            ApplySamplerState(i, static_cast<D3DSAMPLERSTATETYPE>(type));
    }
    for (sStream& stream : m_streams)
        stream = sStream();
    m_indices = nullptr;
    m_declaration = nullptr;
    m_fvf = 0;
    m_vertexShader = nullptr;
    m_pixelShader = nullptr;
    ApplyAllRenderStates();
    m_viewportDirty = true;
    m_inputValid = false;
    m_inputs = sVertexInputs();
    m_programDirty = true;
    // Bumping the generation counters makes anything recorded under an older generation stop
    // matching.
    ++m_programUniformGeneration;
    for (uint64_t& generation : m_fixedGeneration)
        ++generation;
}

// Teardown order: the open occlusion query and shaded-pixel count end first, then cached FVF
// declarations, programs and implicit targets go while the context is current, then the GL
// objects, and last the context itself before the Direct3D reference.
cDevice::~cDevice()
{
    MakeCurrent();
    if (m_activeQuery)
        glEndQuery(GL_SAMPLES_PASSED);
    EndShadedCount();
    // The two shaded-pixel queries are generated together, so a nonzero first name means both
    // exist.
    if (m_shadedQueries[0])
        glDeleteQueries(2, m_shadedQueries);
    for (auto& [fvf, declaration] : m_fvfDeclarations)
        declaration->Release();
    m_fvfDeclarations.clear();
    glUseProgram(0);
    m_programs.Clear();
    ReleaseImplicitTargets();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteFramebuffers(1, &m_readFramebuffer);
    glDeleteSamplers(static_cast<GLsizei>(kSamplers), m_samplers);
    glDeleteBuffers(1, &m_upVertexBuffer);
    glDeleteBuffers(1, &m_upIndexBuffer);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &m_vertexArray);
    m_context.reset();
    m_d3d->Release();
}

HRESULT cDevice::TestCooperativeLevel()
{
    // Device loss is only simulated through the test hooks; without them this never reports a lost
    // device.
    return TestHooks().deviceLost ? D3DERR_DEVICELOST : D3D_OK;
}

HRESULT cDevice::GetDirect3D(IDirect3D9** d3d9)
{
    return ReturnReference<IDirect3D9>(m_d3d, d3d9);
}

HRESULT cDevice::GetDeviceCaps(D3DCAPS9* caps)
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = m_caps;
    return D3D_OK;
}

HRESULT cDevice::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    // Only the implicit swap chain, index 0, is known; any other index fails.
    if (swapChain != 0)
        return D3DERR_INVALIDCALL;
    return m_d3d->GetAdapterDisplayMode(0, mode);
}

HRESULT cDevice::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters)
{
    if (!parameters)
        return D3DERR_INVALIDCALL;
    // Always reports adapter 0 as a HAL device, with the window and flags given at creation.
    parameters->AdapterOrdinal = 0;
    parameters->DeviceType = D3DDEVTYPE_HAL;
    parameters->hFocusWindow = m_window;
    parameters->BehaviorFlags = m_behaviorFlags;
    return D3D_OK;
}

HRESULT cDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* presentationParameters,
                                           IDirect3DSwapChain9** swapChain)
{
    if (!presentationParameters || !swapChain)
        return D3DERR_INVALIDCALL;
    HWND window = presentationParameters->hDeviceWindow ? presentationParameters->hDeviceWindow : m_window;
    SDL_Window* sdlWindow = WinInternalGetSDLWindow(window);
    // The window must have been created for OpenGL, since the device's context is made current on
    // it to present.
    if (!sdlWindow || !(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL))
        return D3DERR_INVALIDCALL;
    // An additional swap chain has no depth buffer of its own.
    D3DPRESENT_PARAMETERS checked = *presentationParameters;
    // Validation runs without an automatic depth buffer, though the chain is built from the
    // caller's parameters; the chain's actual parameters are then written back to the caller.
    checked.EnableAutoDepthStencil = FALSE;
    if (!ValidParameters(checked))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    auto* chain = new cSwapChain(this, sdlWindow, *presentationParameters, false);
    *presentationParameters = chain->Parameters();
    *swapChain = chain;
    return D3D_OK;
}

HRESULT cDevice::GetSwapChain(UINT swapChain, IDirect3DSwapChain9** result)
{
    if (swapChain != 0 || !result)
        return D3DERR_INVALIDCALL;
    return ReturnReference<IDirect3DSwapChain9>(m_swapChain, result);
}

HRESULT cDevice::Reset(D3DPRESENT_PARAMETERS* presentationParameters)
{
    // Direct3D 9 resets only once every resource of the default pool is gone.
    if (!presentationParameters || !ValidParameters(*presentationParameters) || m_defaultPoolResources > 0)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    // An occlusion query still counting is ended before the targets are rebuilt.
    if (m_activeQuery)
        EndOcclusionQuery(m_activeQuery);
    // Saved before the rebuild, since the forced parameters may carry another type.
    const D3DMULTISAMPLE_TYPE asked = presentationParameters->MultiSampleType;
    const DWORD askedQuality = presentationParameters->MultiSampleQuality;
    ReleaseImplicitTargets();
    CreateImplicitTargets(ForcedParameters(*presentationParameters));
    *presentationParameters = m_swapChain->Parameters();
    // A forced type is not the caller's.
    presentationParameters->MultiSampleType = asked;
    presentationParameters->MultiSampleQuality = askedQuality;
    ResetState();
    // A reset also ends any scene in progress.
    m_inScene = false;
    return D3D_OK;
}

// Source and destination rectangles and the dirty region are ignored; the whole back buffer is
// shown.
HRESULT cDevice::Present(const RECT*, const RECT*, HWND destWindowOverride, const void*)
{
    return PresentSwapChain(*m_swapChain, destWindowOverride);
}

HRESULT cDevice::GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                               IDirect3DSurface9** backBufferSurface)
{
    if (swapChain != 0)
        return D3DERR_INVALIDCALL;
    return m_swapChain->GetBackBuffer(backBuffer, type, backBufferSurface);
}

void cDevice::SetGammaRamp(UINT swapChain, DWORD, const D3DGAMMARAMP* ramp)
{
    // Only swap chain 0 with a non-null ramp is accepted; anything else is silently ignored.
    if (swapChain != 0 || !ramp)
        return;
    m_gamma = *ramp;
    // Headless drivers cannot change the gamma; the ramp is kept all the same.
    SDL_SetWindowGammaRamp(m_context->Window(), m_gamma.red, m_gamma.green, m_gamma.blue);
}

void cDevice::GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp)
{
    if (swapChain == 0 && ramp)
        *ramp = m_gamma;
}

// ---------------------------------------------------------------------------
// Resources
// ---------------------------------------------------------------------------

HRESULT cDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                               IDirect3DTexture9** texture, HANDLE*)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    const sFormatInfo* info = FindFormat(format);
    // Depth formats cannot back a texture, and each side must be 1..kMaxTextureSize.
    if (!info || info->kind == eFormatKind::Depth || width == 0 || height == 0 || width > kMaxTextureSize ||
        height > kMaxTextureSize)
        return D3DERR_INVALIDCALL;
    // A render-target texture needs a renderable colour format in the default pool.
    if ((usage & D3DUSAGE_RENDERTARGET) &&
        (info->kind != eFormatKind::Color || !info->renderable || pool != D3DPOOL_DEFAULT))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    // Automatic mipmaps are kept only for colour formats; for any other kind, such as compressed,
    // the flag is dropped.
    const bool autoGen = (usage & D3DUSAGE_AUTOGENMIPMAP) && info->kind == eFormatKind::Color;
    auto storage = std::make_unique<cTextureStorage>(*info, GL_TEXTURE_2D, width, height, levels, autoGen);
    *texture = new cTexture(this, std::move(storage), usage, pool);
    return D3D_OK;
}

HRESULT cDevice::CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DCubeTexture9** cubeTexture, HANDLE*)
{
    if (!cubeTexture)
        return D3DERR_INVALIDCALL;
    *cubeTexture = nullptr;
    const sFormatInfo* info = FindFormat(format);
    // Same rules as CreateTexture, with one edge length for all six faces.
    if (!info || info->kind == eFormatKind::Depth || edgeLength == 0 || edgeLength > kMaxTextureSize)
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_RENDERTARGET) &&
        (info->kind != eFormatKind::Color || !info->renderable || pool != D3DPOOL_DEFAULT))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    const bool autoGen = (usage & D3DUSAGE_AUTOGENMIPMAP) && info->kind == eFormatKind::Color;
    auto storage = std::make_unique<cTextureStorage>(*info, GL_TEXTURE_CUBE_MAP, edgeLength, edgeLength, levels,
                                                     autoGen);
    *cubeTexture = new cCubeTexture(this, std::move(storage), usage, pool);
    return D3D_OK;
}

HRESULT cDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                    IDirect3DVertexBuffer9** vertexBuffer, HANDLE*)
{
    if (!vertexBuffer)
        return D3DERR_INVALIDCALL;
    *vertexBuffer = nullptr;
    // Zero-length buffers are refused; usage, FVF and pool go to the buffer unchecked.
    if (length == 0)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    *vertexBuffer = new cVertexBuffer(this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT cDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DIndexBuffer9** indexBuffer, HANDLE*)
{
    if (!indexBuffer)
        return D3DERR_INVALIDCALL;
    *indexBuffer = nullptr;
    if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    *indexBuffer = new cIndexBuffer(this, length, usage, format, pool);
    return D3D_OK;
}

// Shared by CreateRenderTarget and CreateDepthStencilSurface: the format's kind must match the one
// asked for and be renderable, and the surface always lands in the default pool. The lockable flag
// of both callers is ignored.
HRESULT cDevice::CreateTargetSurface(UINT width, UINT height, D3DFORMAT format, eFormatKind kind, DWORD usage,
                                     D3DMULTISAMPLE_TYPE multiSample, DWORD quality, IDirect3DSurface9** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    const sFormatInfo* info = FindFormat(format);
    if (!info || info->kind != kind || !info->renderable || width == 0 || height == 0 || width > kMaxTextureSize ||
        height > kMaxTextureSize)
        return D3DERR_INVALIDCALL;
    // A zero count means the type or quality cannot be had, except with D3DMULTISAMPLE_NONE, where
    // zero means single-sampled storage.
    const uint32_t samples = SamplesFor(multiSample, quality, *info);
    if (multiSample != D3DMULTISAMPLE_NONE && samples == 0)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    auto storage = samples ? cTextureStorage::Multisampled(*info, width, height, samples)
                           : std::make_unique<cTextureStorage>(*info, GL_TEXTURE_2D, width, height, 1, false);
    cSurface* made = cSurface::CreateStandalone(this, std::move(storage), usage, D3DPOOL_DEFAULT);
    made->SetMultiSampleType(samples ? multiSample : D3DMULTISAMPLE_NONE);
    *surface = made;
    return D3D_OK;
}

HRESULT cDevice::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                    DWORD quality, BOOL, IDirect3DSurface9** surface, HANDLE*)
{
    return CreateTargetSurface(width, height, format, eFormatKind::Color, D3DUSAGE_RENDERTARGET, multiSample, quality,
                               surface);
}

HRESULT cDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                           DWORD quality, BOOL, IDirect3DSurface9** surface, HANDLE*)
{
    return CreateTargetSurface(width, height, format, eFormatKind::Depth, D3DUSAGE_DEPTHSTENCIL, multiSample, quality,
                               surface);
}

HRESULT cDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                             IDirect3DSurface9** surface, HANDLE*)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    const sFormatInfo* info = FindFormat(format);
    if (!info || info->kind == eFormatKind::Depth || width == 0 || height == 0 || width > kMaxTextureSize ||
        height > kMaxTextureSize)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    // A default-pool surface gets GL texture storage; every other pool keeps its pixels in system
    // memory.
    if (pool == D3DPOOL_DEFAULT)
    {
        auto storage = std::make_unique<cTextureStorage>(*info, GL_TEXTURE_2D, width, height, 1, false);
        *surface = cSurface::CreateStandalone(this, std::move(storage), 0, pool);
    }
    else
    {
        *surface = cSurface::CreateSystem(this, *info, width, height, pool);
    }
    return D3D_OK;
}

HRESULT cDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface)
{
    cSurface* source = SurfaceOf(renderTarget);
    cSurface* dest = SurfaceOf(destSurface);
    // Copies a GL-backed colour surface into a surface without GL storage of the same size and
    // format; the source's face and level are read into the destination's bytes, and a failed read
    // is reported as an invalid call.
    if (!source || !dest || !source->Storage() || dest->Storage() || source->IsDepth() ||
        source->Width() != dest->Width() || source->Height() != dest->Height() ||
        source->Format().format != dest->Format().format)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    std::vector<uint8_t>& data = dest->SystemData();
    if (!source->Storage()->ReadLevel(source->Face(), source->Level(), data.data(),
                                      static_cast<uint32_t>(data.size())))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT cDevice::StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect, IDirect3DSurface9* destSurface,
                             const RECT* destRect, D3DTEXTUREFILTERTYPE filter)
{
    cSurface* source = SurfaceOf(sourceSurface);
    cSurface* dest = SurfaceOf(destSurface);
    // Both surfaces need GL storage, neither may be a depth surface, and a surface cannot be
    // stretched onto itself.
    if (!source || !dest || !source->Storage() || !dest->Storage() || source->IsDepth() || dest->IsDepth() ||
        source == dest)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    // A null rectangle means the whole surface.
    const RECT s = sourceRect ? *sourceRect
                              : RECT{0, 0, static_cast<LONG>(source->Width()), static_cast<LONG>(source->Height())};
    const RECT d =
        destRect ? *destRect : RECT{0, 0, static_cast<LONG>(dest->Width()), static_cast<LONG>(dest->Height())};
    // A multisampled destination takes copies of its size and format only.
    if (dest->Storage()->Samples() && (s.right - s.left != d.right - d.left || s.bottom - s.top != d.bottom - d.top ||
                                       source->Format().internalFormat != dest->Format().internalFormat))
        return D3DERR_INVALIDCALL;
    // A temporary draw framebuffer is made for each call and deleted before return; the device's
    // read framebuffer holds the source.
    GLuint drawFramebuffer = 0;
    glCreateFramebuffers(1, &drawFramebuffer);
    // A multisampled source is read from level 0 of its resolved texture; a cube face is attached
    // as a layer at the surface's level.
    if (source->Storage()->Samples())
        glNamedFramebufferTexture(m_readFramebuffer, GL_COLOR_ATTACHMENT0, source->Storage()->Resolved(), 0);
    else if (source->Storage()->Target() == GL_TEXTURE_CUBE_MAP)
        glNamedFramebufferTextureLayer(m_readFramebuffer, GL_COLOR_ATTACHMENT0, source->Storage()->Name(),
                                       static_cast<GLint>(source->Level()), static_cast<GLint>(source->Face()));
    else
        glNamedFramebufferTexture(m_readFramebuffer, GL_COLOR_ATTACHMENT0, source->Storage()->Name(),
                                  static_cast<GLint>(source->Level()));
    if (dest->Storage()->Target() == GL_TEXTURE_CUBE_MAP)
        glNamedFramebufferTextureLayer(drawFramebuffer, GL_COLOR_ATTACHMENT0, dest->Storage()->Name(),
                                       static_cast<GLint>(dest->Level()), static_cast<GLint>(dest->Face()));
    else
        glNamedFramebufferTexture(drawFramebuffer, GL_COLOR_ATTACHMENT0, dest->Storage()->Name(),
                                  static_cast<GLint>(dest->Level()));
    // The blit is clipped by the scissor test, so it is turned off for the copy and ApplyScissor
    // restores the device's setting afterwards.
    glDisable(GL_SCISSOR_TEST);
    // Point filtering maps to GL_NEAREST; every other filter type to GL_LINEAR.
    glBlitNamedFramebuffer(m_readFramebuffer, drawFramebuffer, s.left, s.top, s.right, s.bottom, d.left, d.top,
                           d.right, d.bottom, GL_COLOR_BUFFER_BIT, filter == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
    ApplyScissor();
    glDeleteFramebuffers(1, &drawFramebuffer);
    dest->Storage()->MarkDefined(dest->Face(), dest->Level());
    return D3D_OK;
}

HRESULT cDevice::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color)
{
    cSurface* target = SurfaceOf(surface);
    // Depth and compressed surfaces cannot be filled, and the rectangle must be non-empty and
    // inside the surface; e.g. on a 256x256 surface, right = 257 fails.
    if (!target || !target->Storage() || target->IsDepth() ||
        target->Format().kind == eFormatKind::Compressed)
        return D3DERR_INVALIDCALL;
    const RECT r =
        rect ? *rect : RECT{0, 0, static_cast<LONG>(target->Width()), static_cast<LONG>(target->Height())};
    if (r.left < 0 || r.top < 0 || r.right > static_cast<LONG>(target->Width()) ||
        r.bottom > static_cast<LONG>(target->Height()) || r.left >= r.right || r.top >= r.bottom)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    float rgba[4];
    ColorToFloats(color, rgba);
    // For a cube map the face is passed as the z offset, which selects that face's layer.
    const GLint z = target->Storage()->Target() == GL_TEXTURE_CUBE_MAP ? static_cast<GLint>(target->Face()) : 0;
    glClearTexSubImage(target->Storage()->Name(), static_cast<GLint>(target->Level()), r.left, r.top, z,
                       r.right - r.left, r.bottom - r.top, 1, GL_RGBA, GL_FLOAT, rgba);
    target->Storage()->MarkDefined(target->Face(), target->Level());
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Targets and frames
// ---------------------------------------------------------------------------

HRESULT cDevice::SetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9* renderTarget)
{
    // Only render target 0 exists: setting null on another index succeeds and does nothing,
    // anything else there fails, and index 0 takes no null.
    if (renderTargetIndex != 0)
        return renderTarget ? D3DERR_INVALIDCALL : D3D_OK;
    cSurface* target = SurfaceOf(renderTarget);
    if (!target || !target->Storage() || target->IsDepth() || target->Format().kind != eFormatKind::Color)
        return D3DERR_INVALIDCALL;
    m_renderTarget = target;
    m_targetsDirty = true;
    m_programDirty = true; // sRGB writes depend on the target's format
    // A new target resets the viewport and scissor rectangle to cover the whole of it.
    SetFullViewport(target);
    return D3D_OK;
}

HRESULT cDevice::GetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9** renderTarget)
{
    if (!renderTarget)
        return D3DERR_INVALIDCALL;
    *renderTarget = nullptr;
    if (renderTargetIndex != 0 || !m_renderTarget)
        return D3DERR_NOTFOUND;
    return ReturnReference<IDirect3DSurface9>(m_renderTarget, renderTarget);
}

HRESULT cDevice::SetDepthStencilSurface(IDirect3DSurface9* newZStencil)
{
    cSurface* depth = SurfaceOf(newZStencil);
    // Null is allowed and unbinds the depth buffer; a non-null surface must be a depth surface
    // with GL storage.
    if (newZStencil && (!depth || !depth->IsDepth() || !depth->Storage()))
        return D3DERR_INVALIDCALL;
    m_depthStencil = depth;
    m_targetsDirty = true;
    return D3D_OK;
}

HRESULT cDevice::GetDepthStencilSurface(IDirect3DSurface9** zStencilSurface)
{
    if (!zStencilSurface)
        return D3DERR_INVALIDCALL;
    *zStencilSurface = nullptr;
    if (!m_depthStencil)
        return D3DERR_NOTFOUND;
    return ReturnReference<IDirect3DSurface9>(m_depthStencil, zStencilSurface);
}

void cDevice::SetFullViewport(cSurface* target)
{
    // The depth range is always 0..1; the scissor is applied at once, while the viewport is only
    // marked dirty.
    m_state.viewport = {0, 0, target->Width(), target->Height(), 0.f, 1.f};
    m_state.scissor = {0, 0, static_cast<LONG>(target->Width()), static_cast<LONG>(target->Height())};
    m_viewportDirty = true;
    ApplyScissor();
}

void cDevice::BindTargets()
{
    // The colour target is attached at its level, or as a layer for a cube face, and its level
    // marked defined.
    m_targetsDirty = false;
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    if (m_renderTarget)
    {
        cTextureStorage* storage = m_renderTarget->Storage();
        if (storage->Target() == GL_TEXTURE_CUBE_MAP)
            glNamedFramebufferTextureLayer(m_framebuffer, GL_COLOR_ATTACHMENT0, storage->Name(),
                                           static_cast<GLint>(m_renderTarget->Level()),
                                           static_cast<GLint>(m_renderTarget->Face()));
        else
            glNamedFramebufferTexture(m_framebuffer, GL_COLOR_ATTACHMENT0, storage->Name(),
                                      static_cast<GLint>(m_renderTarget->Level()));
        storage->MarkDefined(m_renderTarget->Face(), m_renderTarget->Level());
    }
    else
    {
        glNamedFramebufferTexture(m_framebuffer, GL_COLOR_ATTACHMENT0, 0, 0);
    }
    // Both depth attachment points are emptied first, so a depth-stencil buffer replaced by a
    // depth-only one, or the reverse, does not stay attached.
    glNamedFramebufferTexture(m_framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
    glNamedFramebufferTexture(m_framebuffer, GL_DEPTH_ATTACHMENT, 0, 0);
    // Direct3D needs the depth buffer's multisampling to match the target's;
    // GL draws nothing with them apart, so a mismatched one is left out.
    const bool depthMatches = m_depthStencil && (!m_renderTarget || m_depthStencil->Storage()->Samples() ==
                                                                        m_renderTarget->Storage()->Samples());
    // With no render target any depth buffer is attached. D24S8 goes to the combined depth-stencil
    // point, every other depth format to the depth point, always at level 0.
    if (depthMatches)
    {
        const GLenum attachment = m_depthStencil->Format().internalFormat == GL_DEPTH24_STENCIL8
                                      ? GL_DEPTH_STENCIL_ATTACHMENT
                                      : GL_DEPTH_ATTACHMENT;
        glNamedFramebufferTexture(m_framebuffer, attachment, m_depthStencil->Storage()->Name(), 0);
    }
}

HRESULT cDevice::BeginScene()
{
    // Nested BeginScene calls fail; the flag only guards pairing, and Reset clears it.
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT cDevice::EndScene()
{
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

HRESULT cDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    // Clearing depth or stencil needs a depth buffer; the stencil flag is then honoured only for
    // D24S8 and skipped for other depth formats.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_depthStencil)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    // Targets changed since the last bind are attached before clearing.
    if (m_targetsDirty)
        BindTargets();
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET)
    {
        float rgba[4];
        ColorToFloats(color, rgba);
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        // glClear obeys the write masks, so colour, depth and stencil writes are opened here and
        // the render states put them back at the end.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER)
    {
        glClearDepth(z);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_STENCIL) && m_depthStencil->Format().internalFormat == GL_DEPTH24_STENCIL8)
    {
        glClearStencil(static_cast<GLint>(stencil));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // Clearing is limited to the viewport (and the scissor rectangle when on).
    const D3DVIEWPORT9& vp = m_state.viewport;
    // Example: a 640x480 viewport at the origin with scissor (100, 100, 200, 200) enabled limits
    // every clear to that 100x100 square.
    LONG left = static_cast<LONG>(vp.X), top = static_cast<LONG>(vp.Y);
    LONG right = left + static_cast<LONG>(vp.Width), bottom = top + static_cast<LONG>(vp.Height);
    if (m_state.renderStates[D3DRS_SCISSORTESTENABLE])
    {
        left = std::max(left, m_state.scissor.left);
        top = std::max(top, m_state.scissor.top);
        right = std::min(right, m_state.scissor.right);
        bottom = std::min(bottom, m_state.scissor.bottom);
    }
    glEnable(GL_SCISSOR_TEST);
    // Each rectangle is cut to that region and skipped when nothing is left; e.g. (150, 150, 300,
    // 300) against the square above becomes a 50x50 scissor box at (150, 150).
    auto clearRect = [&](LONG l, LONG t, LONG r, LONG b) {
        l = std::max(l, left);
        t = std::max(t, top);
        r = std::min(r, right);
        b = std::min(b, bottom);
        if (l >= r || t >= b)
            return;
        glScissor(l, t, r - l, b - t);
        glClear(mask);
    };
    // With no usable flag nothing is cleared, but the state below is still restored.
    if (mask)
    {
        // No rectangles, by count or by pointer, means the whole region.
        if (count == 0 || !rects)
            clearRect(left, top, right, bottom);
        else
            for (DWORD i = 0; i < count; ++i)
                clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    }
    ApplyScissor();
    ApplyRenderState(D3DRS_COLORWRITEENABLE);
    ApplyRenderState(D3DRS_ZWRITEENABLE);
    ApplyStencil();
    return D3D_OK;
}

void cDevice::ReadBackBufferRGB(cSurface& backBuffer, std::vector<uint8_t>& rgb)
{
    const uint32_t w = backBuffer.Width(), h = backBuffer.Height();
    // Three bytes per pixel with no row padding, given pack alignment 1: a 640x480 buffer takes
    // 921,600 bytes.
    rgb.resize(static_cast<size_t>(w) * h * 3);
    glGetTextureImage(backBuffer.Storage()->Resolved(), 0, GL_RGB, GL_UNSIGNED_BYTE, static_cast<GLsizei>(rgb.size()),
                      rgb.data());
}

// Shows swapChain's back buffer: a simulated lost device returns before anything happens, the
// shaded-pixel count for the frame ends, a capture is written when due, and the picture is blitted
// to the window and swapped.
HRESULT cDevice::PresentSwapChain(cSwapChain& swapChain, HWND windowOverride)
{
    if (TestHooks().deviceLost)
        return D3DERR_DEVICELOST;
    MakeCurrent();
    cSurface* backBuffer = swapChain.BackBuffer();
    if (!backBuffer)
        return D3DERR_INVALIDCALL;
    EndShadedCount();
    if (m_capture.NextFrame())
    {
        std::vector<uint8_t> rgb;
        ReadBackBufferRGB(*backBuffer, rgb);
        const std::string file = m_capture.FileName();
        int error = 0;
        if (!cFrameCapture::WritePNG(file, backBuffer->Width(), backBuffer->Height(), rgb, &error) &&
            m_capture.FirstFailure())
            std::fprintf(stderr, "Direct3D 9: cannot write frame capture '%s': %s\n", file.c_str(),
                         std::strerror(error));
    }
    // The override window is used only when it maps to an SDL window; otherwise the chain's own
    // window, if it still exists.
    SDL_Window* window = windowOverride ? WinInternalGetSDLWindow(windowOverride) : nullptr;
    if (!window && swapChain.WindowAlive())
        window = swapChain.Window();
    glNamedFramebufferTexture(m_readFramebuffer, GL_COLOR_ATTACHMENT0, backBuffer->Storage()->Resolved(), 0);
    // A window that is gone gets nothing to show.
    if (window && m_context->MakeCurrentOn(window))
    {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        const GLint w = static_cast<GLint>(backBuffer->Width()), h = static_cast<GLint>(backBuffer->Height());
        // The scissor test is off and all colour channels writable for the copy; ApplyScissor and
        // the colour-write render state restore the device's settings after the swap.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The destination rows run from dh down to 0, which flips the picture; equal sizes copy
        // with GL_NEAREST, while an 800x600 back buffer on a 1600x1200 drawable is scaled with
        // GL_LINEAR.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFramebuffer);
        // Row 0 of the back buffer is the top of the picture.
        glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, (w == dw && h == dh) ? GL_NEAREST : GL_LINEAR);
        m_context->Swap(window);
        // Back on the device's own drawable, the device's framebuffer is rebound, since the blit
        // left the default one bound for drawing.
        m_context->MakeCurrent();
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        ApplyScissor();
        ApplyRenderState(D3DRS_COLORWRITEENABLE);
    }
    // Statistics and the frame notification run even when no window was shown.
    ReportFrameStatistics();
    WinInternalFramePresented();
    return D3D_OK;
}

bool cDevice::IsSoftwareRenderer()
{
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Software rasterizers named llvmpipe or softpipe are recognised by GL_RENDERER; a null string
    // counts as hardware.
    return renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
}

int cDevice::StatisticsLevel()
{
    // Read once, on first call; later changes to QUORBEL_STATS are not seen.
    static const int level = static_cast<int>(winsub::EnvironmentNumber("QUORBEL_STATS", 0.0));
    return level;
}

// With QUORBEL_STATS=2 every draw is finished and timed.
void cDevice::TimeDraw(std::chrono::steady_clock::time_point start, uint32_t vertices)
{
    // glFinish makes the time cover the GPU work of the draw; the slowest draw and its shaders are
    // kept until the next report resets the maximum.
    glFinish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms > m_statSlowestMs)
    {
        m_statSlowestMs = ms;
        m_statSlowestVertices = vertices;
        m_statSlowestVS = m_vertexShader;
        m_statSlowestPS = m_pixelShader;
    }
}

// QUORBEL_STATS=1 prints the draws and vertices of every presented frame.
void cDevice::ReportFrameStatistics()
{
    // Level 1 prints draws, vertices and time since the last present; level 2 adds the slowest
    // draw.
    if (StatisticsLevel() > 0)
    {
        const auto now = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - m_statTime).count();
        m_statTime = now;
        std::fprintf(stderr, "Direct3D 9: frame %llu: %u draws, %llu vertices, %.1f ms", 
                     static_cast<unsigned long long>(++m_statFrames), m_statDraws,
                     static_cast<unsigned long long>(m_statVertices), ms);
        if (StatisticsLevel() > 1)
            std::fprintf(stderr, "; slowest draw %.1f ms (%u vertices, vs %p, ps %p)", m_statSlowestMs,
                         m_statSlowestVertices, m_statSlowestVS, m_statSlowestPS);
        // The count of the frame before, which has finished by now.
        const int previous = m_shadedCurrent < 0 ? -1 : 1 - m_shadedCurrent;
        // Two queries alternate: the one ended at this present is left to finish, and the one
        // ended a present earlier is read and then reused for the next frame. Example: counting in
        // query 0, this present reads query 1 and starts query 1 again; the next present reads
        // query 0.
        if (previous >= 0 && m_shadedEnded[previous])
        {
            GLuint64 shaded = 0;
            // GL_QUERY_RESULT waits until the count is available.
            glGetQueryObjectui64v(m_shadedQueries[previous], GL_QUERY_RESULT, &shaded);
            std::fprintf(stderr, "; frame %llu shaded %llu pixels",
                         static_cast<unsigned long long>(m_shadedFrame[previous]),
                         static_cast<unsigned long long>(shaded));
            m_shadedEnded[previous] = false;
        }
        std::fprintf(stderr, "\n");
        m_statSlowestMs = 0;
        // Shaded-pixel counts need the pipeline statistics extension; the query names are made on
        // first use.
        if (epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query"))
        {
            if (!m_shadedQueries[0])
                glGenQueries(2, m_shadedQueries);
            m_shadedCurrent = previous < 0 ? 0 : previous;
            // m_statFrames was just incremented for the printed frame, so the new count belongs to
            // the next one.
            m_shadedFrame[m_shadedCurrent] = m_statFrames + 1;
            glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, m_shadedQueries[m_shadedCurrent]);
        }
    }
    // Counters restart at every present, whether or not statistics are printed.
    m_statDraws = 0;
    m_statVertices = 0;
}

void cDevice::EndShadedCount()
{
    // Ends the counting query at most once; a query already ended or never begun is left alone.
    if (m_shadedCurrent < 0 || m_shadedEnded[m_shadedCurrent])
        return;
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    m_shadedEnded[m_shadedCurrent] = true;
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

HRESULT cDevice::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query)
{
    // Event queries are always available and occlusion queries only when the test hooks enable
    // them. A null output pointer only asks whether the type is supported, so success is returned
    // without creating anything.
    const bool supported =
        type == D3DQUERYTYPE_EVENT || (type == D3DQUERYTYPE_OCCLUSION && TestHooks().occlusionQueries);
    if (!supported)
        return D3DERR_NOTAVAILABLE;
    if (!query)
        return D3D_OK;
    MakeCurrent();
    *query = new cQuery(this, type);
    return D3D_OK;
}

void cDevice::BeginOcclusionQuery(cQuery* query, GLuint name)
{
    // GL counts into one query at a time: a query still counting ends here.
    if (m_activeQuery)
    {
        glEndQuery(GL_SAMPLES_PASSED);
        // Restarting the query already counting does not mark it ended, since it begins again at
        // once.
        if (m_activeQuery != query)
            m_activeQuery->MarkEnded();
    }
    glBeginQuery(GL_SAMPLES_PASSED, name);
    m_activeQuery = query;
}

void cDevice::EndOcclusionQuery(cQuery* query)
{
    // A query that is no longer the active one has been ended already, by a later Begin or by
    // Reset, so nothing is done.
    if (m_activeQuery != query)
        return;
    glEndQuery(GL_SAMPLES_PASSED);
    m_activeQuery = nullptr;
}

// ---------------------------------------------------------------------------
// Objects going away
// ---------------------------------------------------------------------------

void cDevice::OnSurfaceDestroyed(cSurface* surface)
{
    // The render target falls back to the implicit back buffer with a full viewport; when the back
    // buffer itself is going, no target is left.
    if (m_renderTarget == surface)
    {
        m_programDirty = true;
        cSurface* backBuffer = m_swapChain ? m_swapChain->BackBuffer() : nullptr;
        m_renderTarget = backBuffer != surface ? backBuffer : nullptr;
        if (m_renderTarget)
            SetFullViewport(m_renderTarget);
        m_targetsDirty = true;
    }
    if (m_depthStencil == surface)
    {
        m_depthStencil = nullptr;
        m_targetsDirty = true;
    }
}

void cDevice::OnTextureDestroyed(IDirect3DBaseTexture9* texture)
{
    // The texture is taken off every stage that holds it, not just the first.
    for (DWORD i = 0; i < kSamplers; ++i)
    {
        if (m_textures[i] == texture)
        {
            m_textures[i] = nullptr;
            glBindTextureUnit(i, 0);
            m_programDirty = true;
        }
    }
}

void cDevice::OnBufferDestroyed(IDirect3DVertexBuffer9* buffer, GLuint)
{
    for (sStream& stream : m_streams)
        if (stream.buffer == buffer)
            stream = sStream();
    // Vertex input is revalidated after any vertex buffer goes, even one no stream used.
    m_inputValid = false;
}

void cDevice::OnBufferDestroyed(IDirect3DIndexBuffer9* buffer, GLuint name)
{
    if (m_indices == buffer)
        m_indices = nullptr;
    // GL drops a deleted buffer from the vertex array; its name may come back.
    if (m_boundIndexBuffer == name)
        m_boundIndexBuffer = 0;
}

void cDevice::OnDeclarationDestroyed(cVertexDeclaration* declaration)
{
    if (m_declaration == declaration)
    {
        m_declaration = nullptr;
        m_inputs = sVertexInputs();
        m_programDirty = true;
    }
    m_inputValid = false;
}

void cDevice::OnShaderDestroyed(IDirect3DVertexShader9* shader, uint64_t programId)
{
    if (m_vertexShader == shader)
        m_vertexShader = nullptr;
    // The last created vertex shader is forgotten too, so that pointer never dangles.
    if (m_lastCreatedVertexShader == shader)
        m_lastCreatedVertexShader = nullptr;
    // Destroying any shader, current or not, unbinds the current program and marks it dirty, and
    // m_programs forgets programId.
    glUseProgram(0);
    m_currentProgram = 0;
    m_program = nullptr;
    m_programDirty = true;
    m_programs.Forget(programId);
}

void cDevice::OnShaderDestroyed(IDirect3DPixelShader9* shader, uint64_t programId)
{
    if (m_pixelShader == shader)
        m_pixelShader = nullptr;
    glUseProgram(0);
    m_currentProgram = 0;
    m_program = nullptr;
    m_programDirty = true;
    m_programs.Forget(programId);
}

} // namespace quorbel::d3d
