/*
 * Declares the renderer that implements cCommonRenderer on a Direct3D 9 device for one window.
 * Create builds the device. GetDevice, GetCaps and GetDepthStencilFormat then expose it to the
 * resource factory, shaders and other Direct3D 9 objects. Fixed-function state goes through the
 * Set and Apply overrides, and frames run between BeginFrame and EndFrame. The renderer keeps one
 * fixed-depth stack of matrices for each matrix mode. It also owns a resource factory that holds a
 * pointer back to it, and it tracks a separate back-buffer surface while a viewport's swap chain
 * is current.
 */
#pragma once

#include <d3d9.h>

#include "core/engine.h"
#include "video/common_renderer.h"
#include "video/d3d9/direct3d9_resource_factory.h"

namespace quorbel::video {

// The renderer on a Direct3D 9 device.
class cDirect3D9Renderer : public cCommonRenderer
{
public:
    // Sizes the entries array of every sTransformStack, so each matrix mode has room for 32
    // matrices.
    static constexpr int kStackDepth = 32;

    cDirect3D9Renderer();
    // Releases the device, then the Direct3D object.
    ~cDirect3D9Renderer() override;

    // Creates the device for the window; false (with a logged reason) on failure.
    bool Create(const sEngineDesc* desc, HWND window, int width, int height, bool fullscreen);

    // Null until a device has been made, because m_device starts as nullptr. The resource factory
    // reads this value at the moment it makes each object, so an object made before Create gets a
    // null device.
    IDirect3DDevice9* GetDevice() const { return m_device; }
    // All zero until the device caps have been filled in, because m_caps is value-initialised.
    const D3DCAPS9& GetCaps() const { return m_caps; }
    // D3DFMT_UNKNOWN until a depth-stencil format has been chosen.
    D3DFORMAT GetDepthStencilFormat() const { return m_depthFormat; }

    void SetProjectionMatrix(const sMatrix4& matrix) override;
    void SetProjection(int mode, int width, int height, double zNear, double zFar, double aspect,
                       double fov) override;
    void SetOrthographicProjection(double left, double bottom, double right, double top, double zNear,
                                   double zFar) override;
    void SetCurrentViewport(IViewport* viewport) override;
    void SetViewport(int x, int y, int width, int height) override;
    void SetTransform(int mode, const sMatrix4& matrix, bool multiply) override;
    void SetTransform(int mode, const float matrix[16], bool multiply) override;
    void SetBlendColor(float r, float g, float b, float a) override;
    // Only stores the colour. GetClearColor hands back this stored copy.
    void SetClearColor(const sColor& color) override { m_clearColor = color; }
    void SetCamera(scene::ICamera* camera, bool setProjection) override;
    void SetFogColor(int param, const float rgba[4]) override;
    void SetFogParameter(int param, float value) override;
    void SetClipPlane(int index, int enable, const float plane[4]) override;
    void SetScissor(bool enable, const float rect[4]) override;
    void SetScissor(bool enable, int x, int y, int width, int height) override;
    void SetStencilTest(bool enable) override;
    void SetStencilFunc(eCompareFunc func, int ref, u32 mask) override;
    void SetStencilOp(eStencilOp fail, eStencilOp depthFail, eStencilOp pass) override;
    void SetStencilMask(u32 mask) override;
    void SetDepthFunc(eCompareFunc func) override;
    void SetPointSize(float size) override;
    void SetLighting(bool enable) override;
    void EnableLight(int index, bool enable) override;
    void SetLight(int index, const sLightDesc* desc) override;
    void CalculateFrustum(scene::cFrustum* frustum) override;
    void GetTransform(int mode, float out[16]) override;
    void GetViewport(int out[4]) override;
    void GetClearColor(sColor& out) override { out = m_clearColor; }
    int GetMaxAnisotropy() override;
    int GetMaxTextureUnits() override;
    bool QueryFeature(eRendererFeature feature) override;
    void Project(sVector3& out, const sVector3& world) override;
    void PushTransform(int mode) override;
    void PopTransform(int mode) override;

    void BeginFrame(const sColor& color) override;
    void BeginFrame() override;
    void EndFrame() override;

    void RenderBox(const sAABB* box, const sColor& color, bool axes) override;
    void RenderSolidBox(const sAABB* box, const sColor& color) override;
    void RenderRect2D(ITexture* texture, const float rect[4], const float uv[4], const sColor& color) override;
    void RenderLine2D(const sVector2& a, const sVector2& b, const sColor& color) override;
    void RenderTriangle2D(const sVector2& a, const sVector2& b, const sVector2& c, const sColor& color) override;
    void RenderLine3D(const sVector3& a, const sVector3& b, const sColor& color) override;
    void RenderTriangle3D(ITexture* texture, const sVector3& a, const sVector3& b, const sVector3& c,
                          const sColor& color) override;
    void RenderQuad3D(ITexture* texture, const sVector3 corners[4], const float uv[4], const sColor& color) override;
    void RenderPrimitives(ePrimitiveType type, int startVertex, int vertexCount) override;
    void RenderIndexedPrimitivesRange(ePrimitiveType type, int ignored, int startIndex, int vertexCount,
                                      int indexCount) override;
    void RenderIndexedPrimitives(ePrimitiveType type, int ignored, int vertexCount, int indexCount) override;
    void RenderBezier2(const sVector3 points[3], int segments) override;
    void RenderBezier3(const sVector3 points[4], int segments) override;

    IMaterial* CreateMaterial() override;
    // Inserts "_d3d9" before the extension of the file name.
    IShader* CreateShaderFromFile(const std::string& file, const std::string& vertexDefines,
                                  const std::string& fragmentDefines) override;
    IShader* CreateShader(const std::string& name, const std::vector<std::string>& vertexDefines,
                          const std::vector<std::string>& fragmentDefines) override;
    IRenderTarget* CreateRenderTarget(int width, int height, eRenderTargetFormat format, int ignored) override;
    IOcclusionQuery* CreateOcclusionQuery() override;
    IViewport* CreateViewport(HWND window) override;

    void ForgetResource(IViewport* viewport) override;
    using cCommonRenderer::ForgetResource;

    // Primitives for n elements of a type; throws for fans and unknown types.
    static int PrimCount(int type, int count);

protected:
    // The Direct3D object Create works with; tests substitute their own.
    virtual IDirect3D9* CreateDirect3D();

    void ApplyAlphaTest(eCompareFunc func, float ref) override;
    void ApplyBlendMode(eBlendFactor src, eBlendFactor dst) override;
    void ApplyFillMode(int mode) override;
    void ApplyCullMode(eCullMode mode) override;
    void ApplyDepthWrite(bool enable) override;
    void ApplyTexture(ITexture* texture, int stage) override;
    void ApplyFogMode(eFogMode mode) override;
    cCommonShader* NewShader(const std::string& name) override;
    cCommonFont* NewFont(const std::string& name) override;

private:
    // Fixed storage for one matrix mode. depth counts the entries in use, so 0 means the stack is
    // empty.
    struct sTransformStack
    {
        sMatrix4 entries[kStackDepth];
        int depth = 0;
    };

    bool CreateDevice(const sEngineDesc* desc, bool fullscreen);
    void SetInitialStates();
    void SetDeviceTransform(D3DTRANSFORMSTATETYPE state, const sMatrix4& matrix);
    sMatrix4 GetDeviceTransform(D3DTRANSFORMSTATETYPE state);
    // Width and height of what is drawn into: the bound target or the window.
    void GetTargetSize(int& width, int& height);
    void DrawUP(D3DPRIMITIVETYPE type, UINT primitives, DWORD fvf, const void* vertices, UINT stride);
    // A white line strip of `segments` pieces through evaluate(i / segments).
    template <class tEvaluate>
    void RenderCurve(const char* operation, int segments, tEvaluate&& evaluate);
    void RestoreBackBuffer();
    void BindImmediateTexture(ITexture* texture);
    void UnbindImmediateTexture(ITexture* texture);
    // Width taken from m_clientRect. It is 0 while the rect is still value-initialised.
    int ClientWidth() const { return m_clientRect.right - m_clientRect.left; }
    // Height taken from m_clientRect. It is 0 while the rect is still value-initialised.
    int ClientHeight() const { return m_clientRect.bottom - m_clientRect.top; }

    // The window passed to Create; null before that.
    HWND m_window = nullptr;
    // Both COM pointers start null. The destructor releases them in the order stated there.
    IDirect3D9* m_d3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    D3DCAPS9 m_caps{};
    // One stack per matrix mode, kMatrixModeCount in all. A stack is indexed by its mode.
    sTransformStack m_stacks[kMatrixModeCount];
    RECT m_clientRect{};
    // Opaque black by default: red, green and blue are 0 and alpha is 255.
    sColor m_clearColor{u8(0), u8(0), u8(0), u8(255)};
    // Filled in with the chosen depth-stencil format. It stays D3DFMT_UNKNOWN before then, or when
    // no depth flag maps to a format.
    D3DFORMAT m_depthFormat = D3DFMT_UNKNOWN;
    // Built with this renderer's pointer. Being a member, the factory never outlives the renderer
    // it reads the device from.
    cDirect3D9ResourceFactory m_resourceFactory{this};
    // Back buffer of the current viewport's swap chain while it is current.
    IDirect3DSurface9* m_viewportSurface = nullptr;
};

// Depth-stencil format for the depth flags of sEngineDesc; D3DFMT_UNKNOWN when
// no usable flag is set.
D3DFORMAT DepthStencilFormatFor(u8 depthFlags);

} // namespace quorbel::video
