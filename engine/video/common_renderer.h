/*
 * Declares the renderer base that platform renderers derive from. It caches every render state
 * along with the current material, shader, render target, buffers, viewport and per-stage
 * textures, so repeated Set calls with unchanged values cost nothing. It reaches the device only
 * through the pure Apply hooks and through the Bind and Unbind of the objects it holds. Resource
 * creation goes through an owned cResourceManager and cShaderCache, with platform objects supplied
 * by the NewShader and NewFont hooks and by the factory given to SetResourceFactory.
 * ForgetBoundBuffers brings the buffer cache back in line after draws that leave no buffers set.
 */
#pragma once

#include <map>
#include <string>

#include "video/camera.h"
#include "video/renderer.h"
#include "video/resource_manager.h"
#include "video/shader_cache.h"

namespace quorbel {
class cException;
}

namespace quorbel::video {

// The one log line of a resource creation that failed with e:
// "cCommonRenderer::<operation> : <message>".
void LogCreationFailure(const char* operation, const cException& e);

class cCommonFont;
class cCommonShader;

// The platform-independent renderer: the render-state cache, the current
// material, shader, target and buffers, the default camera, texture defaults
// and the guarded resource creation. Device work goes through the Apply hooks.
class cCommonRenderer : public IRenderer
{
public:
    cCommonRenderer();
    ~cCommonRenderer() override;
    cCommonRenderer(const cCommonRenderer&) = delete;
    cCommonRenderer& operator=(const cCommonRenderer&) = delete;

    // Cached state: the device hears only of changes.
    void SetAlphaTest(eCompareFunc func, float ref) override;
    void SetBlendMode(eBlendFactor src, eBlendFactor dst) override;
    void SetFillMode(int mode) override;
    void SetCullMode(eCullMode mode) override;
    void SetDepthWrite(bool enable) override;
    void SetColorWrite(bool enable) override;
    void SetTexture(ITexture* texture, int stage) override;
    void SetFogMode(eFogMode mode) override;

    void SetMaterial(IMaterial* material) override;
    void SetShader(IShader* shader) override;
    void SetRenderTarget(IRenderTarget* target) override;
    void SetVertexBuffer(IVertexBuffer* buffer) override;
    void SetIndexBuffer(IIndexBuffer* buffer) override;
    // These are reserved IRenderer slots: the void ones do nothing, and the query ones return
    // fixed values or m_reserved.
    void Reserved21(int, int, int) override {}

    void SetTextureFiltration(int filtration) override;
    void SetTextureAnisotropy(int anisotropy) override;
    void SetTextureQuality(int level) override;

    float ReservedQuery44(int) override { return -1.0f; }
    eCompareFunc GetAlphaTestFunc() override { return m_alphaFunc; }
    eBlendFactor GetSrcBlend() override { return m_srcBlend; }
    eBlendFactor GetDstBlend() override { return m_dstBlend; }
    int GetFillMode() override { return m_fillMode; }
    eCullMode GetCullMode() override { return m_cullMode; }
    bool GetDepthWrite() override { return m_depthWrite; }
    eFogMode GetFogMode() override { return m_fogMode; }
    // Same as GetTexture2DMemoryUsage, so cube and 3D textures are not counted.
    u32 GetTextureMemoryUsage() override;
    u32 GetTexture2DMemoryUsage() override;
    // This and GetTextureCubeMemoryUsage throw cException instead of returning a value.
    u32 GetTexture3DMemoryUsage() override;
    u32 GetTextureCubeMemoryUsage() override;
    u32 GetVertexBufferMemoryUsage() override;
    u32 GetIndexBufferMemoryUsage() override;
    u32 ReservedQuery60() override { return 0; }
    u32 ReservedQuery61() override { return 0; }
    u32 ReservedQuery62() override { return 0; }
    u32 ReservedQuery65() override { return m_reserved[0]; }
    u32 ReservedQuery66() override { return m_reserved[1]; }
    // Returns a zero vector for any input.
    sVector3 Unproject(const sVector3&) override { return {}; }

    void EndFrame() override {}
    void RegisterTexture2DLoader(ITexture2DLoader* loader) override;
    void RegisterCubeMapLoader(ITextureCubeLoader* loader) override;

    void RenderAxes(const sVector3& origin, float length) override;
    void Reserved80(int, int, int) override {}
    void Reserved81(int, int, int, int) override {}
    bool ReservedQuery93() override { return false; }

    // The Create methods return null after one log line when creation throws cException; other
    // exceptions pass through to the caller.
    IVertexBuffer* CreateVertexBuffer(eBufferUsage usage, const sVertexElement* format, u32 stride,
                                      u32 sizeBytes) override;
    IIndexBuffer* CreateIndexBuffer(eBufferUsage usage, eDataType type, u32 sizeBytes) override;
    ITexture2D* CreateTexture(const u8* pixels, u32 width, u32 height, u32 bytesPerPixel) override;
    ITexture2D* CreateTexture(const std::string& file) override;
    ITextureCube* CreateTextureCube(const std::string& file) override;
    IFont* CreateFont(const std::string& file) override;
    // Sorts each list and asks CreateShaderFromFile with their definition texts.
    IShader* CreateShader(const std::string& name, const std::vector<std::string>& vertexDefines,
                          const std::vector<std::string>& fragmentDefines) override;
    // Returns null and logs the file name when the cache or NewShader throws cException.
    IShader* CreateShaderFromFile(const std::string& file, const std::string& vertexDefines,
                                  const std::string& fragmentDefines) override;

    // Called for an object that goes away. Each form clears the cached pointer equal to it so that
    // no later Set call unbinds it, and the buffer forms also remove the buffer from the resource
    // manager.
    void ForgetResource(ITexture* texture) override;
    void ForgetResource(IMaterial* material) override;
    void ForgetResource(IShader* shader) override;
    void ForgetResource(IRenderTarget* target) override;
    void ForgetResource(IVertexBuffer* buffer) override;
    void ForgetResource(IIndexBuffer* buffer) override;
    void ForgetResource(IViewport* viewport) override;

    // Points at the default camera until SetCurrentCamera changes it.
    scene::ICamera* GetCurrentCamera() const { return m_camera; }
    scene::cCamera& GetDefaultCamera() { return m_defaultCamera; }
    IMaterial* GetCurrentMaterial() const { return m_material; }
    IShader* GetCurrentShader() const { return m_shader; }
    IRenderTarget* GetCurrentRenderTarget() const { return m_renderTarget; }
    IVertexBuffer* GetCurrentVertexBuffer() const { return m_vertexBuffer; }
    IIndexBuffer* GetCurrentIndexBuffer() const { return m_indexBuffer; }
    IViewport* GetCurrentViewport() const { return m_viewport; }
    // Returns null for a stage outside 0..kTextureStages-1 as well as for an empty stage.
    ITexture* GetBoundTexture(int stage) const;
    // Stays T_USHORT until the first SetIndexBuffer call with a non-null buffer.
    eDataType GetIndexDataType() const { return m_indexType; }
    int GetDefaultFiltration() const { return m_defaultFiltration; }
    int GetDefaultAnisotropy() const { return m_defaultAnisotropy; }
    int GetTextureQuality() const { return m_textureQuality; }
    cResourceManager& GetResourceManager() { return m_resources; }
    cShaderCache& GetShaderCache() { return m_shaders; }

protected:
    // Send one state to the device; called only on a change.
    virtual void ApplyAlphaTest(eCompareFunc func, float ref) = 0;
    virtual void ApplyBlendMode(eBlendFactor src, eBlendFactor dst) = 0;
    virtual void ApplyFillMode(int mode) = 0;
    virtual void ApplyCullMode(eCullMode mode) = 0;
    virtual void ApplyDepthWrite(bool enable) = 0;
    virtual void ApplyTexture(ITexture* texture, int stage) = 0;
    virtual void ApplyFogMode(eFogMode mode) = 0;

    // An empty shader or font of the platform; throw cException.
    virtual cCommonShader* NewShader(const std::string& name);
    // The base versions throw cException, so CreateShader and CreateFont return null unless a
    // subclass overrides them.
    virtual cCommonFont* NewFont(const std::string& name);

    // The platform's factory of device objects, used by the registry.
    void SetResourceFactory(cResourceFactory* factory) { m_resources.SetFactory(factory); }
    // Accepts any pointer, null included, and does not fall back to the default camera.
    void SetCurrentCamera(scene::ICamera* camera) { m_camera = camera; }
    // Sets the viewport pointer without binding anything, and ForgetResource clears it.
    void SetCurrentViewportPointer(IViewport* viewport) { m_viewport = viewport; }
    // After a draw from memory the device has no stream or indices set.
    void ForgetBoundBuffers();

private:
    scene::ICamera* m_camera;
    // These are the starting values of the state cache: a Set call with the same value, such as
    // SetDepthWrite(true) on a new renderer, sends nothing to the device.
    eBlendFactor m_srcBlend = BLEND_NONE;
    eBlendFactor m_dstBlend = BLEND_NONE;
    eCompareFunc m_alphaFunc = CMP_OFF;
    float m_alphaRef = 0.0f;
    int m_fillMode = FILL_SOLID;
    eCullMode m_cullMode = CULL_CW;
    eFogMode m_fogMode = FOG_OFF;
    bool m_depthWrite = true;
    IMaterial* m_material = nullptr;
    IShader* m_shader = nullptr;
    IRenderTarget* m_renderTarget = nullptr;
    IVertexBuffer* m_vertexBuffer = nullptr;
    IIndexBuffer* m_indexBuffer = nullptr;
    IViewport* m_viewport = nullptr;
    // Holds, for each stage, the texture last passed to SetTexture; ForgetResource clears it.
    ITexture* m_textures[kTextureStages] = {};
    // Read by ReservedQuery65 and ReservedQuery66.
    u32 m_reserved[2] = {0, 0};
    eDataType m_indexType = T_USHORT;
    scene::cCamera m_defaultCamera;
    // Creates buffers and textures, receives the registered loaders and the platform factory, and
    // reports memory use.
    cResourceManager m_resources;
    cShaderCache m_shaders;
    // Passed to every texture the CreateTexture overloads make; SetTextureFiltration and
    // SetTextureAnisotropy replace them.
    int m_defaultFiltration = 3;
    int m_defaultAnisotropy = 0;
    int m_textureQuality = 1;
};

} // namespace quorbel::video
