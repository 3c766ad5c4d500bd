#pragma once

#include <string>
#include <vector>

#include "core/color.h"
#include "core/math.h"
#include "platform/windows/windows.h"
#include "video/renderer_types.h"

namespace quorbel::scene {
class ICamera;
class cFrustum;
} // namespace quorbel::scene

namespace quorbel::video {

class ITexture;
class ITexture2D;
class ITextureCube;
class ITexture2DLoader;
class ITextureCubeLoader;
class IVertexBuffer;
class IIndexBuffer;
class IShader;
class IMaterial;
class IRenderTarget;
class IViewport;
class IOcclusionQuery;
class IFont;
struct sVertexElement;

enum eLightType : u32
{
    LIGHT_POINT = 0,
    LIGHT_DIRECTIONAL = 2,
};

// A light handed to SetLight; the direction points away from the light.
struct sLightDesc
{
    u32 type = LIGHT_POINT;
    sVector3 position;
    sVector3 direction;
};

// The one drawing interface of the engine. Screen space for 2D drawing has its
// origin at the bottom-left corner with y growing upwards.
class IRenderer
{
public:
    virtual ~IRenderer() = default;

    // Projection and viewport
    virtual void SetProjectionMatrix(const sMatrix4& matrix) = 0;
    // mode 0 orthographic (0..width, 0..height), 1 perspective; width or
    // height 0 take the window's, fov -1 means 90, aspect -1 width/height.
    virtual void SetProjection(int mode, int width, int height, double zNear, double zFar, double aspect,
                               double fov) = 0;
    virtual void SetOrthographicProjection(double left, double bottom, double right, double top, double zNear,
                                           double zFar) = 0;
    virtual void SetCurrentViewport(IViewport* viewport) = 0;
    // Origin at the bottom-left, clipped to the window (or the bound target).
    virtual void SetViewport(int x, int y, int width, int height) = 0;

    // Transforms (eMatrixMode); a null matrix means identity; multiply makes
    // new = given x current.
    virtual void SetTransform(int mode, const sMatrix4& matrix, bool multiply) = 0;
    virtual void SetTransform(int mode, const float matrix[16], bool multiply) = 0;

    // Render state
    virtual void SetAlphaTest(eCompareFunc func, float ref) = 0;
    virtual void SetBlendMode(eBlendFactor src, eBlendFactor dst) = 0;
    virtual void SetBlendColor(float r, float g, float b, float a) = 0;
    virtual void SetFillMode(int mode) = 0;
    virtual void SetCullMode(eCullMode mode) = 0;
    virtual void SetClearColor(const sColor& color) = 0;
    virtual void SetDepthWrite(bool enable) = 0;
    virtual void SetColorWrite(bool enable) = 0;
    virtual void SetTexture(ITexture* texture, int stage) = 0;
    virtual void SetMaterial(IMaterial* material) = 0;
    virtual void SetShader(IShader* shader) = 0;
    virtual void SetRenderTarget(IRenderTarget* target) = 0;
    // Null: a view from the origin down -z, and no current camera.
    virtual void SetCamera(scene::ICamera* camera, bool setProjection) = 0;
    virtual void Reserved21(int, int, int) = 0;
    virtual void SetVertexBuffer(IVertexBuffer* buffer) = 0;
    virtual void SetIndexBuffer(IIndexBuffer* buffer) = 0;
    virtual void SetFogMode(eFogMode mode) = 0;
    // Only param 0 (the fog colour) acts.
    virtual void SetFogColor(int param, const float rgba[4]) = 0;
    // 0 start, 1 end, 2 density.
    virtual void SetFogParameter(int param, float value) = 0;
    // enable 0 turns every plane off, 1 turns plane `index` on.
    virtual void SetClipPlane(int index, int enable, const float plane[4]) = 0;
    // x0, y0, x1, y1.
    virtual void SetScissor(bool enable, const float rect[4]) = 0;
    virtual void SetScissor(bool enable, int x, int y, int width, int height) = 0;
    virtual void SetStencilTest(bool enable) = 0;
    virtual void SetStencilFunc(eCompareFunc func, int ref, u32 mask) = 0;
    virtual void SetStencilOp(eStencilOp fail, eStencilOp depthFail, eStencilOp pass) = 0;
    virtual void SetStencilMask(u32 mask) = 0;
    virtual void SetDepthFunc(eCompareFunc func) = 0;
    virtual void SetPointSize(float size) = 0;
    virtual void SetLighting(bool enable) = 0;
    virtual void EnableLight(int index, bool enable) = 0;
    virtual void SetLight(int index, const sLightDesc* desc) = 0;
    virtual void SetTextureFiltration(int filtration) = 0;
    virtual void SetTextureAnisotropy(int anisotropy) = 0;
    virtual void SetTextureQuality(int level) = 0;
    // The six planes of the current view times projection.
    virtual void CalculateFrustum(scene::cFrustum* frustum) = 0;
    virtual void GetTransform(int mode, float out[16]) = 0;

    // Queries
    virtual float ReservedQuery44(int) = 0;
    // x, y, width, height of the device viewport.
    virtual void GetViewport(int out[4]) = 0;
    virtual eCompareFunc GetAlphaTestFunc() = 0;
    virtual eBlendFactor GetSrcBlend() = 0;
    virtual eBlendFactor GetDstBlend() = 0;
    virtual int GetFillMode() = 0;
    virtual eCullMode GetCullMode() = 0;
    virtual void GetClearColor(sColor& out) = 0;
    virtual bool GetDepthWrite() = 0;
    virtual eFogMode GetFogMode() = 0;
    virtual u32 GetTextureMemoryUsage() = 0;
    virtual u32 GetTexture2DMemoryUsage() = 0;
    virtual u32 GetTexture3DMemoryUsage() = 0;
    virtual u32 GetTextureCubeMemoryUsage() = 0;
    virtual u32 GetVertexBufferMemoryUsage() = 0;
    virtual u32 GetIndexBufferMemoryUsage() = 0;
    virtual u32 ReservedQuery60() = 0;
    virtual u32 ReservedQuery61() = 0;
    virtual u32 ReservedQuery62() = 0;
    virtual int GetMaxAnisotropy() = 0;
    virtual int GetMaxTextureUnits() = 0;
    virtual u32 ReservedQuery65() = 0;
    virtual u32 ReservedQuery66() = 0;
    virtual bool QueryFeature(eRendererFeature feature) = 0;
    // Screen position of a world point; y counted from the bottom.
    virtual void Project(sVector3& out, const sVector3& world) = 0;
    virtual sVector3 Unproject(const sVector3& screen) = 0;
    virtual void PushTransform(int mode) = 0;
    virtual void PopTransform(int mode) = 0;

    // Frames and loaders
    virtual void BeginFrame(const sColor& color) = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void RegisterTexture2DLoader(ITexture2DLoader* loader) = 0;
    virtual void RegisterCubeMapLoader(ITextureCubeLoader* loader) = 0;

    // Immediate drawing
    virtual void RenderAxes(const sVector3& origin, float length) = 0;
    virtual void RenderBox(const sAABB* box, const sColor& color, bool axes) = 0;
    virtual void RenderSolidBox(const sAABB* box, const sColor& color) = 0;
    virtual void Reserved80(int, int, int) = 0;
    virtual void Reserved81(int, int, int, int) = 0;
    // rect x0, y0, x1, y1; uv left, top, right, bottom: corner (x0, y0)
    // takes (left, top), corner (x1, y1) takes (right, bottom). Without uv
    // the whole texture, upright: v 0 is an image's first (bottom) row.
    virtual void RenderRect2D(ITexture* texture, const float rect[4], const float uv[4], const sColor& color) = 0;
    virtual void RenderLine2D(const sVector2& a, const sVector2& b, const sColor& color) = 0;
    virtual void RenderTriangle2D(const sVector2& a, const sVector2& b, const sVector2& c, const sColor& color) = 0;
    virtual void RenderLine3D(const sVector3& a, const sVector3& b, const sColor& color) = 0;
    virtual void RenderTriangle3D(ITexture* texture, const sVector3& a, const sVector3& b, const sVector3& c,
                                  const sColor& color) = 0;
    virtual void RenderQuad3D(ITexture* texture, const sVector3 corners[4], const float uv[4],
                              const sColor& color) = 0;
    virtual void RenderPrimitives(ePrimitiveType type, int startVertex, int vertexCount) = 0;
    virtual void RenderIndexedPrimitivesRange(ePrimitiveType type, int ignored, int startIndex, int vertexCount,
                                              int indexCount) = 0;
    virtual void RenderIndexedPrimitives(ePrimitiveType type, int ignored, int vertexCount, int indexCount) = 0;
    virtual void RenderBezier2(const sVector3 points[3], int segments) = 0;
    virtual void RenderBezier3(const sVector3 points[4], int segments) = 0;
    virtual bool ReservedQuery93() = 0;

    // Resource creation: never throws; logs and returns null on failure.
    virtual IVertexBuffer* CreateVertexBuffer(eBufferUsage usage, const sVertexElement* format, u32 stride,
                                              u32 sizeBytes) = 0;
    virtual IIndexBuffer* CreateIndexBuffer(eBufferUsage usage, eDataType type, u32 sizeBytes) = 0;
    virtual IMaterial* CreateMaterial() = 0;
    virtual ITexture2D* CreateTexture(const u8* pixels, u32 width, u32 height, u32 bytesPerPixel) = 0;
    virtual ITexture2D* CreateTexture(const std::string& file) = 0;
    virtual ITextureCube* CreateTextureCube(const std::string& file) = 0;
    virtual IFont* CreateFont(const std::string& file) = 0;
    virtual IShader* CreateShader(const std::string& name, const std::vector<std::string>& vertexDefines,
                                  const std::vector<std::string>& fragmentDefines) = 0;
    virtual IShader* CreateShaderFromFile(const std::string& file, const std::string& vertexDefines,
                                          const std::string& fragmentDefines) = 0;
    virtual IRenderTarget* CreateRenderTarget(int width, int height, eRenderTargetFormat format, int ignored) = 0;
    virtual IOcclusionQuery* CreateOcclusionQuery() = 0;
    virtual IViewport* CreateViewport(HWND window) = 0;

    // Called by a resource while it is destroyed: it stops being current
    // anywhere in the renderer.
    virtual void ForgetResource(ITexture* texture) = 0;
    virtual void ForgetResource(IMaterial* material) = 0;
    virtual void ForgetResource(IShader* shader) = 0;
    virtual void ForgetResource(IRenderTarget* target) = 0;
    virtual void ForgetResource(IVertexBuffer* buffer) = 0;
    virtual void ForgetResource(IIndexBuffer* buffer) = 0;
    virtual void ForgetResource(IViewport* viewport) = 0;
};

} // namespace quorbel::video
