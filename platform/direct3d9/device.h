/*
 * Declares cDevice, which implements IDirect3DDevice9 on top of OpenGL and can only be built
 * through the static Create. Application calls go through the Set/Get methods into sDeviceState
 * and the binding fields, which hold the current targets, textures, streams, indices, declaration,
 * shaders and constant registers. A second group of fields records what was last sent to OpenGL:
 * GL object names, dirty flags for targets, viewport and program, the vertex-input key, and
 * generation counters for fixed-function uniforms. Objects the device creates report their end
 * through the public On...Destroyed callbacks. The device also counts its D3DPOOL_DEFAULT
 * resources so that Reset can check them.
 */
#pragma once
// The device: Direct3D 9 drawing on an OpenGL 4.5 compatibility context.
// Everything is drawn into framebuffer objects kept in Direct3D's orientation
// (row 0 at the top): clip space is flipped in y, so the front face winding
// flips too, and Present copies the back buffer to the window flipped back.

#include "buffer.h"
#include "d3d9.h"
#include "d3d9_object.h"
#include "device_state.h"
#include "fixed_function.h"
#include "frame_capture.h"
#include "gl_context.h"
#include "gl_program.h"
#include "shader.h"
#include "shader_constants.h"
#include "surface.h"
#include "swap_chain.h"
#include "vertex_declaration.h"

#include <chrono>
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace quorbel::d3d {

class cDirect3D9;
class cQuery;

// Reference counting comes from tRefCounted. Copying is deleted and the constructor and destructor
// are private, so outside code can neither build nor delete a device directly and gets one only
// from Create.
class cDevice final : public tRefCounted<IDirect3DDevice9>
{
public:
    // The new device comes back through the out-parameter and failure is reported as an HRESULT;
    // the constructor is private, so this is the only way outside code obtains a device.
    static HRESULT Create(cDirect3D9* d3d, HWND window, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters,
                          cDevice** device);
    cDevice(const cDevice&) = delete;
    cDevice& operator=(const cDevice&) = delete;

    HRESULT TestCooperativeLevel() override;
    // Returns a fixed figure, not a measured one: 512u << 20 is 512 × 1,048,576 = 536,870,912
    // bytes.
    UINT GetAvailableTextureMem() override { return 512u << 20; }
    // Does no work and always returns D3D_OK.
    HRESULT EvictManagedResources() override { return D3D_OK; }
    HRESULT GetDirect3D(IDirect3D9** d3d9) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* presentationParameters,
                                      IDirect3DSwapChain9** swapChain) override;
    HRESULT GetSwapChain(UINT swapChain, IDirect3DSwapChain9** result) override;
    // Always reports 1, whatever CreateAdditionalSwapChain has been asked to make.
    UINT GetNumberOfSwapChains() override { return 1; }
    HRESULT Reset(D3DPRESENT_PARAMETERS* presentationParameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** backBufferSurface) override;
    void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override;
    void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** cubeTexture, HANDLE* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** vertexBuffer, HANDLE* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD multisampleQuality, BOOL lockable, IDirect3DSurface9** surface,
                               HANDLE* sharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD multisampleQuality, BOOL discard, IDirect3DSurface9** surface,
                                      HANDLE* sharedHandle) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* sharedHandle) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) override;
    HRESULT StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect, IDirect3DSurface9* destSurface,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;

    HRESULT SetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9* renderTarget) override;
    HRESULT GetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9** renderTarget) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* newZStencil) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** zStencilSurface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetClipPlane(DWORD index, const float* plane) override;
    HRESULT GetClipPlane(DWORD index, float* plane) override;

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount, const void* vertexStreamZeroData,
                            UINT vertexStreamZeroStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT minVertexIndex, UINT numVertices,
                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexDataFormat,
                                   const void* vertexStreamZeroData, UINT vertexStreamZeroStride) override;

    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* vertexElements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes,
                            UINT stride) override;
    HRESULT GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9** streamData, UINT* offsetInBytes,
                            UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indexData) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** indexData) override;

    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount) override;
    HRESULT GetVertexShaderConstantF(UINT startRegister, float* constantData, UINT vector4fCount) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount) override;
    HRESULT GetPixelShaderConstantF(UINT startRegister, float* constantData, UINT vector4fCount) override;

    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;

    // Used by the device's objects.
    void MakeCurrent() { m_context->MakeCurrent(); }
    // The counter is post-incremented from 1, so the first call returns 1 and the next 2. Zero is
    // never handed out, because a 64-bit counter does not wrap in practice, which leaves 0 free to
    // mean no object.
    uint64_t NextObjectId() { return m_nextObjectId++; }
    void OnSurfaceDestroyed(cSurface* surface);
    void OnTextureDestroyed(IDirect3DBaseTexture9* texture);
    // Overloaded for vertex and index buffers; each call passes the buffer's GL name along with
    // its interface pointer.
    void OnBufferDestroyed(IDirect3DVertexBuffer9* buffer, GLuint name);
    void OnBufferDestroyed(IDirect3DIndexBuffer9* buffer, GLuint name);
    void OnDeclarationDestroyed(cVertexDeclaration* declaration);
    // Overloaded for vertex and pixel shaders; each call passes the program id that goes with the
    // shader.
    void OnShaderDestroyed(IDirect3DVertexShader9* shader, uint64_t programId);
    void OnShaderDestroyed(IDirect3DPixelShader9* shader, uint64_t programId);
    void BeginOcclusionQuery(cQuery* query, GLuint name);
    void EndOcclusionQuery(cQuery* query);
    // Takes the swap chain by reference, so this present path is not tied to the implicit
    // m_swapChain.
    HRESULT PresentSwapChain(cSwapChain& swapChain, HWND windowOverride);
    // Resources in D3DPOOL_DEFAULT come and go (Reset refuses while any lives).
    void CountDefaultPoolResource(int change) { m_defaultPoolResources += change; }

private:
    // The number of vertex streams tracked. It sizes m_streams and every per-stream array in
    // sInputKey, so changing it changes both together.
    static constexpr DWORD kStreams = 4;

    // One stream binding: the buffer object, its GL buffer name, and the byte offset and stride
    // that go with it.
    struct sStream
    {
        cVertexBuffer* buffer = nullptr;
        GLuint name = 0;
        UINT offset = 0;
        UINT stride = 0;
    };

    // What the vertex arrays were last set up from.
    struct sInputKey
    {
        uint64_t declaration = 0;
        GLuint buffers[kStreams] = {};
        UINT offsets[kStreams] = {};
        UINT strides[kStreams] = {};
        bool program = false;
        bool operator==(const sInputKey& o) const;
    };

    // Takes ownership of the GL context. A constructor cannot return an HRESULT, so setup that can
    // fail lives in Initialise, which can.
    cDevice(cDirect3D9* d3d, HWND window, DWORD behaviorFlags, std::unique_ptr<cGLContext> context);
    ~cDevice() override;

    HRESULT Initialise(const D3DPRESENT_PARAMETERS& parameters);
    HRESULT CreateTargetSurface(UINT width, UINT height, D3DFORMAT format, eFormatKind kind, DWORD usage,
                                D3DMULTISAMPLE_TYPE multiSample, DWORD quality, IDirect3DSurface9** surface);
    // The parameters with the multisample type QUORBEL_MULTISAMPLE forces.
    static D3DPRESENT_PARAMETERS ForcedParameters(const D3DPRESENT_PARAMETERS& parameters);
    // Pairs with ReleaseImplicitTargets; both are driven by a set of present parameters, such as
    // those Initialise and Reset receive.
    void CreateImplicitTargets(const D3DPRESENT_PARAMETERS& parameters);
    void ReleaseImplicitTargets();
    void SetInitialGLState();
    void ResetState();

    // States
    void ApplyRenderState(D3DRENDERSTATETYPE state);
    void ApplyAllRenderStates();
    void ApplySamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type);
    void ApplyBlend();
    void ApplyStencil();
    void ApplyCull();
    void ApplyPointSize();
    void ApplyScissor();

    // Targets
    void BindTargets();
    void SetFullViewport(cSurface* target);
    void ApplyViewport();
    // Fills a caller-supplied byte vector, so a caller that keeps the vector can reuse its storage
    // across calls.
    void ReadBackBufferRGB(cSurface& backBuffer, std::vector<uint8_t>& rgb);

    // Drawing
    bool PrepareDraw(GLenum mode);
    // A single draw's vertex count fits in 32 bits, but m_statVertices is 64-bit so the running
    // total does not overflow over many draws.
    void CountDraw(uint32_t vertices);
    void ReportFrameStatistics();
    // With statistics on, stops counting the frame's shaded pixels (before
    // the copy to the window, which is not the frame's own drawing).
    void EndShadedCount();
    static int StatisticsLevel();
    static bool IsSoftwareRenderer();
    // The start time comes from steady_clock, which is monotonic, so draw timings are not
    // disturbed by wall-clock changes.
    void TimeDraw(std::chrono::steady_clock::time_point start, uint32_t vertices);
    void ApplyPointSprite(bool drawingPoints);
    bool PrepareProgram();
    // Picks the program for the current shaders and states (generating the
    // fixed-function code they need).
    void SelectProgram();
    const sFixedCode& FixedVertexCodeFor(const sFixedVertexKey& key);
    const sFixedCode& FixedPixelCodeFor(const sFixedPixelKey& key);
    void UploadProgramUniforms(cGLProgram& program);
    // Marks a group of the fixed-function uniforms as changed.
    void Changed(eFixedGroup group) { ++m_fixedGeneration[group]; }
    void BindTexture(DWORD stage);
    bool BindVertexInput();
    // Whether the bound vertex buffers hold vertices 0 .. vertexEnd - 1 of
    // every element the declaration reads.
    bool StreamsHold(uint64_t vertexEnd) const;
    // attribMask is a 32-bit set, the same width as m_enabledAttribs, which holds the mask last
    // applied.
    void EnableAttributes(uint32_t attribMask);
    // Works with m_boundIndexBuffer, the GL name last bound.
    void BindIndexBuffer(GLuint buffer);

    cDirect3D9* m_d3d;
    HWND m_window;
    DWORD m_behaviorFlags;
    std::unique_ptr<cGLContext> m_context;
    uint64_t m_nextObjectId = 1;
    // Value-initialised, so every caps field reads zero until it is filled.
    D3DCAPS9 m_caps{};

    sDeviceState m_state{};
    // The raw pointers marked owned are the device's to release. m_renderTarget and m_depthStencil
    // carry no such mark and may point at surfaces owned elsewhere, such as those of the swap
    // chain.
    cSwapChain* m_swapChain = nullptr; // implicit, owned
    cSurface* m_autoDepth = nullptr;   // owned
    cSurface* m_renderTarget = nullptr;
    cSurface* m_depthStencil = nullptr;
    // One slot per sampler, indexed like m_samplers; both arrays are sized by kSamplers.
    IDirect3DBaseTexture9* m_textures[kSamplers] = {};
    sStream m_streams[kStreams];
    cIndexBuffer* m_indices = nullptr;
    cVertexDeclaration* m_declaration = nullptr;
    DWORD m_fvf = 0;
    // Keyed by the FVF bits, so std::map holds at most one declaration for each distinct FVF
    // value, and the device owns every one.
    std::map<DWORD, cVertexDeclaration*> m_fvfDeclarations; // owned
    cVertexShader* m_vertexShader = nullptr;
    cVertexShader* m_lastCreatedVertexShader = nullptr;
    cPixelShader* m_pixelShader = nullptr;
    // Each register file is sized at construction by its own count, kVertexConstants or
    // kPixelConstants, so the vertex and pixel files can differ in length.
    cConstantRegisters m_vertexConstants{kVertexConstants};
    cConstantRegisters m_pixelConstants{kPixelConstants};
    cQuery* m_activeQuery = nullptr;
    int m_defaultPoolResources = 0;
    bool m_inScene = false;
    D3DGAMMARAMP m_gamma{};

    // GL objects and what was last sent
    GLuint m_vertexArray = 0;
    GLuint m_framebuffer = 0;
    GLuint m_readFramebuffer = 0;
    GLuint m_samplers[kSamplers] = {};
    GLuint m_upVertexBuffer = 0;
    GLuint m_upIndexBuffer = 0;
    GLuint m_boundIndexBuffer = 0;
    // Both flags start true, so nothing counts as already sent to OpenGL before the first update
    // of targets and viewport.
    bool m_targetsDirty = true;
    bool m_viewportDirty = true;
    bool m_pointSpriteApplied = false;
    uint32_t m_drawsSinceFlush = 0;
    uint32_t m_statDraws = 0;
    uint64_t m_statVertices = 0;
    uint64_t m_statFrames = 0;
    double m_statSlowestMs = 0;
    uint32_t m_statSlowestVertices = 0;
    // These record only the identities of the slowest draw's shaders, as untyped pointers, and are
    // never read through.
    const void* m_statSlowestVS = nullptr;
    const void* m_statSlowestPS = nullptr;
    std::chrono::steady_clock::time_point m_statTime;
    // Fragment-shader invocations of the frames, counted by the driver
    // where it can: two queries, the one of the frame being drawn and the
    // one of the frame before, read one present later so as not to wait.
    GLuint m_shadedQueries[2] = {0, 0};
    // -1 while neither query is counting; otherwise it is 0 or 1, the index shared by the
    // two-element query, ended and frame arrays.
    int m_shadedCurrent = -1;
    bool m_shadedEnded[2] = {false, false};
    uint64_t m_shadedFrame[2] = {0, 0};
    // The key means something only while m_inputValid is set, and it starts invalid. A matching
    // key can therefore never come from the zeroed default before vertex input has been set up
    // once.
    sInputKey m_inputKey{};
    bool m_inputValid = false;
    bool m_inputHasPosition = false;
    sVertexInputs m_inputs{}; // of the current declaration
    uint32_t m_enabledAttribs = 0;
    GLuint m_currentProgram = 0;
    // Not owned; it points at a program held by m_programs.
    cGLProgram* m_program = nullptr; // for the current shaders and states
    bool m_programDirty = true;       // states changed that pick the program
    // Starts at 1, like the fixed-function generations, so it cannot match a counter still at its
    // initial 0.
    uint64_t m_programUniformGeneration = 1;
    uint64_t m_fixedGeneration[kFixedGroups] = {}; // 1 and up (programs start at 0)
    // Generated code is cached by a string form of its key, one map for vertex code and one for
    // pixel code.
    std::unordered_map<std::string, sFixedCode> m_fixedVertexCode; // by key
    std::unordered_map<std::string, sFixedCode> m_fixedPixelCode;
    // The last key looked up is kept next to its result below, so a lookup repeated with the same
    // key has its answer to hand.
    sFixedVertexKey m_lastFixedVertexKey{}; // the last looked up
    sFixedPixelKey m_lastFixedPixelKey{};
    // These point at elements of the code maps. Elements of an unordered_map keep their address
    // when later inserts rehash the table, so the pointers stay valid as long as no entry is
    // erased.
    const sFixedCode* m_lastFixedVertex = nullptr;
    const sFixedCode* m_lastFixedPixel = nullptr;
    // Owns the linked programs that m_program points into.
    cGLProgramCache m_programs;
    bool m_programWarned = false;
    cFrameCapture m_capture;
};

} // namespace quorbel::d3d
