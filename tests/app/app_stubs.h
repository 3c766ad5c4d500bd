/*
 * Gives IRenderer and ISceneManager complete no-op overrides, so a test fake can derive from one
 * and override only the calls it wants to watch. Each query returns a value-initialised result:
 * zero, false, a null pointer or a zero-valued enum. Methods that return references hand back a
 * function-local static empty object, which every instance shares. The unused-parameter warning is
 * pushed off for these bodies and restored at the end of the header, so files that include it keep
 * the warning.
 */
#pragma once
// Stand-ins for the engine's parts that the screensaver's frame talks to: every
// operation does nothing and returns a default, unless a fake below records it.

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/input.h"
#include "scene/scene_manager.h"
#include "video/font.h"
#include "video/renderer.h"
#include "video/texture.h"

// The stand-ins keep the parameter names of the interfaces.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace apptest {

using namespace quorbel;
using namespace quorbel::video;
using namespace quorbel::scene;

// Out parameters are never written, so a caller reading GetViewport, GetTransform or GetClearColor
// results sees whatever its buffer held before.
class cStubRenderer : public IRenderer
{
public:
    void SetProjectionMatrix(const sMatrix4& matrix) override {}
    void SetProjection(int mode, int width, int height, double zNear, double zFar, double aspect, double fov) override {}
    void SetOrthographicProjection(double left, double bottom, double right, double top, double zNear, double zFar) override {}
    void SetCurrentViewport(IViewport* viewport) override {}
    void SetViewport(int x, int y, int width, int height) override {}
    // There are two SetTransform overloads. A fake that overrides only the float-array one, as
    // cFakeRenderer does, leaves calls through the sMatrix4 overload silent.
    void SetTransform(int mode, const sMatrix4& matrix, bool multiply) override {}
    void SetTransform(int mode, const float matrix[16], bool multiply) override {}
    void SetAlphaTest(eCompareFunc func, float ref) override {}
    void SetBlendMode(eBlendFactor src, eBlendFactor dst) override {}
    void SetBlendColor(float r, float g, float b, float a) override {}
    void SetFillMode(int mode) override {}
    void SetCullMode(eCullMode mode) override {}
    void SetClearColor(const sColor& color) override {}
    void SetDepthWrite(bool enable) override {}
    void SetColorWrite(bool enable) override {}
    void SetTexture(ITexture* texture, int stage) override {}
    void SetMaterial(IMaterial* material) override {}
    void SetShader(IShader* shader) override {}
    void SetRenderTarget(IRenderTarget* target) override {}
    void SetCamera(scene::ICamera* camera, bool setProjection) override {}
    void Reserved21(int, int, int) override {}
    void SetVertexBuffer(IVertexBuffer* buffer) override {}
    void SetIndexBuffer(IIndexBuffer* buffer) override {}
    void SetFogMode(eFogMode mode) override {}
    void SetFogColor(int param, const float rgba[4]) override {}
    void SetFogParameter(int param, float value) override {}
    void SetClipPlane(int index, int enable, const float plane[4]) override {}
    void SetScissor(bool enable, const float rect[4]) override {}
    // As with SetTransform, each SetScissor overload must be overridden on its own for a fake to
    // see it.
    void SetScissor(bool enable, int x, int y, int width, int height) override {}
    void SetStencilTest(bool enable) override {}
    void SetStencilFunc(eCompareFunc func, int ref, u32 mask) override {}
    void SetStencilOp(eStencilOp fail, eStencilOp depthFail, eStencilOp pass) override {}
    void SetStencilMask(u32 mask) override {}
    void SetDepthFunc(eCompareFunc func) override {}
    void SetPointSize(float size) override {}
    void SetLighting(bool enable) override {}
    void EnableLight(int index, bool enable) override {}
    void SetLight(int index, const sLightDesc* desc) override {}
    void SetTextureFiltration(int filtration) override {}
    void SetTextureAnisotropy(int anisotropy) override {}
    void SetTextureQuality(int level) override {}
    // The frustum passed in is left exactly as the caller built it.
    void CalculateFrustum(scene::cFrustum* frustum) override {}
    void GetTransform(int mode, float out[16]) override {}
    // Returns 0.0f.
    float ReservedQuery44(int) override { return {}; }
    void GetViewport(int out[4]) override {}
    eCompareFunc GetAlphaTestFunc() override { return {}; }
    eBlendFactor GetSrcBlend() override { return {}; }
    eBlendFactor GetDstBlend() override { return {}; }
    int GetFillMode() override { return {}; }
    eCullMode GetCullMode() override { return {}; }
    void GetClearColor(sColor& out) override {}
    bool GetDepthWrite() override { return {}; }
    eFogMode GetFogMode() override { return {}; }
    // Every memory-usage query reports zero bytes.
    u32 GetTextureMemoryUsage() override { return {}; }
    u32 GetTexture2DMemoryUsage() override { return {}; }
    u32 GetTexture3DMemoryUsage() override { return {}; }
    u32 GetTextureCubeMemoryUsage() override { return {}; }
    u32 GetVertexBufferMemoryUsage() override { return {}; }
    u32 GetIndexBufferMemoryUsage() override { return {}; }
    u32 ReservedQuery60() override { return {}; }
    u32 ReservedQuery61() override { return {}; }
    u32 ReservedQuery62() override { return {}; }
    int GetMaxAnisotropy() override { return {}; }
    int GetMaxTextureUnits() override { return {}; }
    u32 ReservedQuery65() override { return {}; }
    u32 ReservedQuery66() override { return {}; }
    // Reports every feature as unsupported, so code under a plain stub takes its fallback paths.
    bool QueryFeature(eRendererFeature feature) override { return {}; }
    // Project leaves out unchanged, and Unproject returns a default-constructed vector.
    void Project(sVector3& out, const sVector3& world) override {}
    sVector3 Unproject(const sVector3& screen) override { return {}; }
    // No transform stack is kept, so unbalanced push and pop calls neither fail nor change
    // anything.
    void PushTransform(int mode) override {}
    void PopTransform(int mode) override {}
    // Frames need no pairing; a begin without an end goes unnoticed here.
    void BeginFrame(const sColor& color) override {}
    void BeginFrame() override {}
    void EndFrame() override {}
    void RegisterTexture2DLoader(ITexture2DLoader* loader) override {}
    void RegisterCubeMapLoader(ITextureCubeLoader* loader) override {}
    void RenderAxes(const sVector3& origin, float length) override {}
    void RenderBox(const sAABB* box, const sColor& color, bool axes) override {}
    void RenderSolidBox(const sAABB* box, const sColor& color) override {}
    void Reserved80(int, int, int) override {}
    void Reserved81(int, int, int, int) override {}
    void RenderRect2D(ITexture* texture, const float rect[4], const float uv[4], const sColor& color) override {}
    void RenderLine2D(const sVector2& a, const sVector2& b, const sColor& color) override {}
    void RenderTriangle2D(const sVector2& a, const sVector2& b, const sVector2& c, const sColor& color) override {}
    void RenderLine3D(const sVector3& a, const sVector3& b, const sColor& color) override {}
    void RenderTriangle3D(ITexture* texture, const sVector3& a, const sVector3& b, const sVector3& c, const sColor& color) override {}
    void RenderQuad3D(ITexture* texture, const sVector3 corners[4], const float uv[4], const sColor& color) override {}
    void RenderPrimitives(ePrimitiveType type, int startVertex, int vertexCount) override {}
    void RenderIndexedPrimitivesRange(ePrimitiveType type, int ignored, int startIndex, int vertexCount, int indexCount) override {}
    void RenderIndexedPrimitives(ePrimitiveType type, int ignored, int vertexCount, int indexCount) override {}
    void RenderBezier2(const sVector3 points[3], int segments) override {}
    void RenderBezier3(const sVector3 points[4], int segments) override {}
    bool ReservedQuery93() override { return {}; }
    // Every factory returns null, so the code under test sees every creation fail. cFakeRenderer
    // replaces only the file-based CreateTexture and CreateFont, which leaves the pixel-based
    // CreateTexture still null.
    IVertexBuffer* CreateVertexBuffer(eBufferUsage usage, const sVertexElement* format, u32 stride, u32 sizeBytes) override { return {}; }
    IIndexBuffer* CreateIndexBuffer(eBufferUsage usage, eDataType type, u32 sizeBytes) override { return {}; }
    IMaterial* CreateMaterial() override { return {}; }
    ITexture2D* CreateTexture(const u8* pixels, u32 width, u32 height, u32 bytesPerPixel) override { return {}; }
    ITexture2D* CreateTexture(const std::string& file) override { return {}; }
    ITextureCube* CreateTextureCube(const std::string& file) override { return {}; }
    IFont* CreateFont(const std::string& file) override { return {}; }
    IShader* CreateShader(const std::string& name, const std::vector<std::string>& vertexDefines, const std::vector<std::string>& fragmentDefines) override { return {}; }
    IShader* CreateShaderFromFile(const std::string& file, const std::string& vertexDefines, const std::string& fragmentDefines) override { return {}; }
    IRenderTarget* CreateRenderTarget(int width, int height, eRenderTargetFormat format, int ignored) override { return {}; }
    IOcclusionQuery* CreateOcclusionQuery() override { return {}; }
    // A null viewport for any window handle.
    IViewport* CreateViewport(HWND window) override { return {}; }
    // No resources are tracked, so forgetting one that was never created is harmless.
    void ForgetResource(ITexture* texture) override {}
    void ForgetResource(IMaterial* material) override {}
    void ForgetResource(IShader* shader) override {}
    void ForgetResource(IRenderTarget* target) override {}
    void ForgetResource(IVertexBuffer* buffer) override {}
    void ForgetResource(IIndexBuffer* buffer) override {}
    void ForgetResource(IViewport* viewport) override {}

};

// Holds no scene, so every lookup finds nothing and every add is dropped.
class cStubSceneManager : public ISceneManager
{
public:
    ISerializer* GetSerializer() override { return {}; }
    // Null, so callers that use the environment need an override such as cFakeSceneManager's.
    IEnvironment* GetEnvironment() override { return {}; }
    IResourceManager* GetResourceManager() override { return {}; }
    // Returns false without storing the path, so GetScenePaths stays empty afterwards.
    bool AddScenePath(IScenePath* path) override { return {}; }
    bool AddEntity(IEntity* entity) override { return {}; }
    sSceneMeshNode* AddMeshNode(IStaticMesh* mesh, const f32* world) override { return {}; }
    void SetTerrain(ITerrain* terrain) override {}
    void SetDetailSettings(const sSceneDetailSettings& settings) override {}
    void UseFixedFunctionPipeline(bool use) override {}
    // Returns the same static empty vector on every call and for every instance, so its address is
    // stable across calls.
    const std::vector<IScenePath*>& GetScenePaths() const override { static std::vector<IScenePath*> value{}; return value; }
    const std::vector<IEntity*>& GetEntities() const override { static std::vector<IEntity*> value{}; return value; }
    const std::vector<sSceneMeshNode*>& GetMeshNodes() const override { static std::vector<sSceneMeshNode*> value{}; return value; }
    ITerrain* GetTerrain() override { return {}; }
    ITerrain* GetTerrain() const override { return {}; }
    const std::vector<std::string>& GetUsedFiles() const override { static std::vector<std::string> value{}; return value; }
    // A static, value-initialised struct shared by all instances; SetDetailSettings never changes
    // it.
    const sSceneDetailSettings& GetDetailSettings() const override { static sSceneDetailSettings value{}; return value; }
    bool GetSceneFlag() const override { return {}; }
    void CollectUsedFiles() override {}
    // Loads nothing and never calls progress, so a callback waiting for completion gets no notice.
    void LoadScene(const std::string& folder, bool withSounds, IProgressCallback* progress) override {}
    void SaveScene(const std::string& folder) override {}
    // Draws nothing; cFakeSceneManager overrides it to count calls.
    void Render(ICamera* camera) override {}

};

} // namespace apptest

#pragma GCC diagnostic pop
