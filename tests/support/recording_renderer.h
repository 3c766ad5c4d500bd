/*
 * Declares the test renderer and the resource classes it hands out. Each resource holds a
 * reference to the renderer that made it and sends its calls to that renderer's call list. The
 * resources are owned by the renderer's lists and destroyed with it, so pointers handed out are
 * valid only while the renderer lives. Reference counts start at 1 for the creator and are moved
 * by AddRef and Release, which never free anything, so tests can read counts, data and uniforms
 * after release. Public fields on the renderer set up failures, missing files and features, and
 * the answers of Project and GetViewport before the code under test runs.
 */
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "video/buffer.h"
#include "video/occlusion_query.h"
#include "video/render_target.h"
#include "video/renderer.h"
#include "video/shader.h"
#include "video/texture.h"

// A renderer that draws nothing: it writes every call it receives as one
// line of text ("SetBlendMode 7 8", "SetTexture data/a.tga 0") and hands out
// memory-backed resources that it owns. Resources count their references so
// a test can check that every user released what it took.
namespace quorbeltest {

using namespace quorbel;
using namespace quorbel::video;

// Declared ahead because each resource class below keeps a reference to the renderer.
class cRecordingRenderer;

// A 2D texture backed by a byte vector. Its sampler settings are plain fields that the getters
// echo back, and Create and Bind do nothing.
class cRecordingTexture : public ITexture2D
{
public:
    cRecordingTexture(cRecordingRenderer& renderer, std::string name, u32 width, u32 height, u32 bytesPerPixel);

    ITexture* AddRef() override;
    void Release() override;
    void SetFiltration(int value) override { filtration = value; }
    void SetAnisotropy(int value) override { anisotropy = value; }
    void SetReserved(int) override {}
    void SetClamp(int value) override { clamp = value; }
    int GetType() override { return 1; }
    int GetFiltration() override { return filtration; }
    int GetAnisotropy() override { return anisotropy; }
    int GetReserved() override { return 0; }
    int GetClamp() override { return clamp; }
    int GetReservedQuery() override { return 0; }
    const std::string& GetName() override { return m_name; }
    u32 GetWidth() override { return width; }
    u32 GetHeight() override { return height; }
    bool UpdateData(u32 x, u32 y, u32 w, u32 h, const u8* data) override;
    // Copies the whole pixel store, in tight rows of width * bytesPerPixel bytes, and always
    // succeeds.
    bool ReadData(std::vector<u8>& out) override
    {
        out = pixels;
        return true;
    }
    void Create() override {}
    void Bind(int) override {}
    // Memory usage is the size of the pixel store, width * height * bytesPerPixel.
    u32 GetMemoryUsage() override { return static_cast<u32>(pixels.size()); }

    // Starts at 1 for the creator's reference. AddRef and Release move it, and Release never
    // deletes, so the value can reach zero while the object still exists.
    int references = 1;
    int filtration = 0, anisotropy = 0, clamp = 0;
    // The constructor sizes pixels to width * height * bytesPerPixel, computed in size_t so a
    // large texture does not wrap in u32.
    u32 width, height, bytesPerPixel;
    // Rows bottom-up as given.
    std::vector<u8> pixels;

private:
    // Used by Release and UpdateData to record into the call list; the renderer owns this texture,
    // directly or through a render target, so it outlives it.
    cRecordingRenderer& m_renderer;
    std::string m_name;
};

// A vertex buffer whose store is a byte vector sized at construction. Create, Bind and Unbind do
// nothing, and IsCreated always reports true.
class cRecordingVertexBuffer : public IVertexBuffer
{
public:
    cRecordingVertexBuffer(cRecordingRenderer& renderer, std::string name, eBufferUsage usage,
                           const sVertexElement* layout, u32 stride, u32 bytes);

    void Release() override;
    void AddRef() override { ++references; }
    bool SetData(const void* source, u32 bytes) override;
    void* Lock(bool write) override;
    void Unlock() override;
    eBufferUsage GetUsage() override { return usage; }
    bool IsCreated() override { return true; }
    void Bind() override {}
    void Unbind() override {}
    void Create(eBufferUsage, const sVertexElement*, u32, u32) override {}
    u32 GetMemoryUsage() override { return static_cast<u32>(data.size()); }

    // Generated by the renderer as vb followed by the creation count, and used in each line this
    // buffer records.
    const std::string name;
    int references = 1;
    // The total number of Lock calls, including failed ones; Unlock leaves it alone.
    int locks = 0;
    eBufferUsage usage;
    u32 stride;
    // The layout up to and with the end element.
    std::vector<sVertexElement> layout;
    // Written by SetData and through the pointer that Lock returns. Its size is whatever the
    // constructor or the last SetData gave.
    std::vector<u8> data;

private:
    cRecordingRenderer& m_renderer;
};

// An index buffer built like the vertex buffer but without a layout or lock count; its index width
// is kept in type.
class cRecordingIndexBuffer : public IIndexBuffer
{
public:
    cRecordingIndexBuffer(cRecordingRenderer& renderer, std::string name, eBufferUsage usage, eDataType type,
                          u32 bytes);

    void Release() override;
    void AddRef() override { ++references; }
    bool SetData(const void* source, u32 bytes) override;
    void* Lock(bool write) override;
    void Unlock() override;
    eDataType GetDataType() override { return type; }
    eBufferUsage GetUsage() override { return usage; }
    bool IsCreated() override { return true; }
    void Bind() override {}
    void Unbind() override {}
    void Create(eBufferUsage, eDataType, u32) override {}
    u32 GetMemoryUsage() override { return static_cast<u32>(data.size()); }
    // The content as 16-bit indices.
    std::vector<u16> Indices() const;

    // Generated as ib followed by the creation count.
    const std::string name;
    int references = 1;
    eBufferUsage usage;
    eDataType type;
    // Raw index bytes, which Indices reads two at a time.
    std::vector<u8> data;

private:
    cRecordingRenderer& m_renderer;
};

// Uniform settings are written to the renderer's call list as well.
class cRecordingShader : public IShader
{
public:
    // Holds only the file name given to CreateShaderFromFile; CompileShader, Bind and Unbind do
    // nothing.
    cRecordingShader(cRecordingRenderer& renderer, std::string name) : m_renderer(renderer), m_name(std::move(name)) {}

    void Release() override;
    void AddRef() override { ++references; }
    const std::string& GetName() override { return m_name; }
    bool SetUniform2(const std::string& name, const sVector2& v) override;
    bool SetUniform2(const std::string& name, const float v[2]) override;
    bool SetUniform3(const std::string& name, const sVector3& v) override;
    bool SetUniform3(const std::string& name, const float v[3]) override;
    bool SetUniform4(const std::string& name, const sVector4& v) override;
    bool SetUniform4(const std::string& name, const float v[4]) override;
    bool SetUniform1f(const std::string& name, float v) override;
    bool SetUniform1i(const std::string& name, int v) override;
    bool SetUniformMatrix(const std::string& name, const sMatrix4& v) override;
    bool SetUniformMatrix(const std::string& name, const float v[16]) override;
    bool SetUniform1fv(const std::string& name, const float* v, int count) override;
    bool SetUniform2fv(const std::string& name, const float* v, int count) override;
    bool SetUniform3fv(const std::string& name, const float* v, int count) override;
    bool SetUniform4fv(const std::string& name, const float* v, int count) override;
    void CompileShader() override {}
    void Bind() override {}
    void Unbind() override {}

    // Starts at 1. The renderer's shader cache hands this object out again only while the count
    // stays above zero.
    int references = 1;
    // The last values set, by uniform name.
    std::map<std::string, std::vector<float>> uniforms;

private:
    // Shared by all the SetUniform forms: it copies count floats from values into uniforms and
    // records one Uniform line.
    bool Set(const std::string& name, const float* values, int count);

    cRecordingRenderer& m_renderer;
    std::string m_name;
};

// A render target whose colour texture is embedded and whose depth texture is always null; the
// clear colour is a plain field.
class cRecordingRenderTarget : public IRenderTarget
{
public:
    cRecordingRenderTarget(cRecordingRenderer& renderer, std::string name, int width, int height, int format);

    void Release() override;
    void SetClearColor(const sColor& color) override { clearColor = color; }
    // Points into this object, so the texture lives and dies with the target, and NameOf names it
    // after the target.
    ITexture2D* GetTexture() override { return &m_texture; }
    ITexture2D* GetDepthTexture() override { return nullptr; }
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    const sColor& GetClearColor() override { return clearColor; }
    void Bind() override {}
    void Unbind() override {}

    const std::string name;
    int references = 1;
    // format holds the eRenderTargetFormat passed to CreateRenderTarget, converted to int.
    int width, height, format;
    sColor clearColor;

private:
    cRecordingRenderer& m_renderer;
    // Built at the target's size with 4 bytes per pixel and named __memory; Unreleased does not
    // count it.
    cRecordingTexture m_texture;
};

// An occlusion query whose answers are scripted by the test. It always reports itself available,
// and Begin and End only record.
class cRecordingQuery : public IOcclusionQuery
{
public:
    cRecordingQuery(cRecordingRenderer& renderer, std::string name) : name(std::move(name)), m_renderer(renderer) {}

    void Release() override;
    u32 GetResult() override;
    // Reports result directly, even while scripted results remain for GetResult.
    u32 GetLastResult() override { return result; }
    void Begin() override;
    void End() override;
    bool IsAvailable() override { return true; }

    const std::string name;
    int references = 1;
    // What GetResult reports: the scripted results in order, then result.
    u32 result = 1;
    std::vector<u32> scriptedResults;

private:
    cRecordingRenderer& m_renderer;
};

// Records calls and keeps the state its getters report: blend, cull, fill, fog, depth write, clear
// colour, and one matrix plus a push stack per matrix mode.
class cRecordingRenderer : public IRenderer
{
public:
    // Installs itself as g_pRenderer for its lifetime.
    cRecordingRenderer();
    // Puts back the previous g_pRenderer, but only if this instance is still the current one.
    ~cRecordingRenderer() override;
    // Copying is refused because each instance saves and restores g_pRenderer, and each resource
    // points back at the renderer that made it.
    cRecordingRenderer(const cRecordingRenderer&) = delete;
    cRecordingRenderer& operator=(const cRecordingRenderer&) = delete;

    // Appends one line to the call list.
    void Record(const std::string& line) { calls.push_back(line); }
    // The lines that start with the text.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    // A name for a resource pointer in call lines ("null" for none).
    std::string NameOf(const void* resource) const;
    // Resources whose references did not all come back.
    std::vector<std::string> Unreleased() const;

    // One text line per recorded call, in call order, including the Lock, SetData, Uniform and
    // Release lines that resources add.
    std::vector<std::string> calls;
    // Files for which CreateTexture and CreateShaderFromFile give null.
    std::set<std::string> missingFiles;
    // While set, CreateVertexBuffer and CreateIndexBuffer record the call and return null.
    bool buffersFail = false;
    // Lock of every buffer gives null.
    bool locksFail = false;
    // CreateOcclusionQuery throws like a device without queries.
    bool queriesFail = false;
    // While set, CreateRenderTarget records the call and returns null.
    bool renderTargetsFail = false;
    // Answers of QueryFeature; every feature is present unless listed.
    std::set<int> missingFeatures;
    // Written to the output of every Project call, whatever the world point.
    sVector3 projectResult;
    // Only GetViewport reads these; SetViewport does not change them.
    int width = 1024, height = 768;

    // Each resource the renderer created, in creation order, including ones already released; they
    // are destroyed with the renderer. For buffers, render targets and queries, the index in the
    // list equals the number in the generated name.
    std::vector<std::unique_ptr<cRecordingTexture>> textures;
    std::vector<std::unique_ptr<cRecordingVertexBuffer>> vertexBuffers;
    std::vector<std::unique_ptr<cRecordingIndexBuffer>> indexBuffers;
    std::vector<std::unique_ptr<cRecordingShader>> shaders;
    std::vector<std::unique_ptr<cRecordingRenderTarget>> renderTargets;
    std::vector<std::unique_ptr<cRecordingQuery>> queries;

    void SetProjectionMatrix(const sMatrix4& matrix) override;
    void SetProjection(int mode, int w, int h, double zNear, double zFar, double aspect, double fov) override;
    void SetOrthographicProjection(double left, double bottom, double right, double top, double zNear,
                                   double zFar) override;
    void SetCurrentViewport(IViewport* viewport) override;
    void SetViewport(int x, int y, int w, int h) override;
    void SetTransform(int mode, const sMatrix4& matrix, bool multiply) override;
    void SetTransform(int mode, const float matrix[16], bool multiply) override;
    void SetAlphaTest(eCompareFunc func, float ref) override;
    void SetBlendMode(eBlendFactor src, eBlendFactor dst) override;
    void SetBlendColor(float r, float g, float b, float a) override;
    void SetFillMode(int mode) override;
    void SetCullMode(eCullMode mode) override;
    void SetClearColor(const sColor& color) override;
    void SetDepthWrite(bool enable) override;
    void SetColorWrite(bool enable) override;
    void SetTexture(ITexture* texture, int stage) override;
    void SetMaterial(IMaterial* material) override;
    void SetShader(IShader* shader) override;
    void SetRenderTarget(IRenderTarget* target) override;
    void SetCamera(scene::ICamera* camera, bool setProjection) override;
    void Reserved21(int, int, int) override {}
    void SetVertexBuffer(IVertexBuffer* buffer) override;
    void SetIndexBuffer(IIndexBuffer* buffer) override;
    void SetFogMode(eFogMode mode) override;
    void SetFogColor(int param, const float rgba[4]) override;
    void SetFogParameter(int param, float value) override;
    void SetClipPlane(int index, int enable, const float plane[4]) override;
    void SetScissor(bool enable, const float rect[4]) override;
    void SetScissor(bool enable, int x, int y, int w, int h) override;
    void SetStencilTest(bool enable) override;
    void SetStencilFunc(eCompareFunc func, int ref, u32 mask) override;
    void SetStencilOp(eStencilOp fail, eStencilOp depthFail, eStencilOp pass) override;
    void SetStencilMask(u32 mask) override;
    void SetDepthFunc(eCompareFunc func) override;
    void SetPointSize(float size) override;
    void SetLighting(bool enable) override;
    void EnableLight(int index, bool enable) override;
    void SetLight(int index, const sLightDesc* desc) override;
    void SetTextureFiltration(int filtration) override;
    void SetTextureAnisotropy(int anisotropy) override;
    void SetTextureQuality(int level) override;
    void CalculateFrustum(scene::cFrustum* frustum) override;
    void GetTransform(int mode, float out[16]) override;
    float ReservedQuery44(int) override { return 0.0f; }
    void GetViewport(int out[4]) override;
    eCompareFunc GetAlphaTestFunc() override { return m_alphaFunc; }
    eBlendFactor GetSrcBlend() override { return m_src; }
    eBlendFactor GetDstBlend() override { return m_dst; }
    int GetFillMode() override { return m_fillMode; }
    eCullMode GetCullMode() override { return m_cullMode; }
    void GetClearColor(sColor& out) override { out = m_clearColor; }
    bool GetDepthWrite() override { return m_depthWrite; }
    eFogMode GetFogMode() override { return m_fogMode; }
    u32 GetTextureMemoryUsage() override { return 0; }
    u32 GetTexture2DMemoryUsage() override { return 0; }
    u32 GetTexture3DMemoryUsage() override { return 0; }
    u32 GetTextureCubeMemoryUsage() override { return 0; }
    u32 GetVertexBufferMemoryUsage() override { return 0; }
    u32 GetIndexBufferMemoryUsage() override { return 0; }
    u32 ReservedQuery60() override { return 0; }
    u32 ReservedQuery61() override { return 0; }
    u32 ReservedQuery62() override { return 0; }
    // Fixed capability answers that no field changes.
    int GetMaxAnisotropy() override { return 16; }
    int GetMaxTextureUnits() override { return 8; }
    u32 ReservedQuery65() override { return 0; }
    u32 ReservedQuery66() override { return 0; }
    // Answers true unless the feature was put in missingFeatures.
    bool QueryFeature(eRendererFeature feature) override { return missingFeatures.count(feature) == 0; }
    void Project(sVector3& out, const sVector3& world) override;
    // Returns the screen point unchanged.
    sVector3 Unproject(const sVector3& screen) override { return screen; }
    void PushTransform(int mode) override;
    void PopTransform(int mode) override;
    void BeginFrame(const sColor& color) override;
    void BeginFrame() override;
    void EndFrame() override;
    void RegisterTexture2DLoader(ITexture2DLoader*) override {}
    void RegisterCubeMapLoader(ITextureCubeLoader*) override {}
    void RenderAxes(const sVector3& origin, float length) override;
    void RenderBox(const sAABB* box, const sColor& color, bool axes) override;
    void RenderSolidBox(const sAABB* box, const sColor& color) override;
    void Reserved80(int, int, int) override {}
    void Reserved81(int, int, int, int) override {}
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
    bool ReservedQuery93() override { return false; }
    IVertexBuffer* CreateVertexBuffer(eBufferUsage usage, const sVertexElement* format, u32 stride,
                                      u32 sizeBytes) override;
    IIndexBuffer* CreateIndexBuffer(eBufferUsage usage, eDataType type, u32 sizeBytes) override;
    IMaterial* CreateMaterial() override;
    ITexture2D* CreateTexture(const u8* pixels, u32 w, u32 h, u32 bytesPerPixel) override;
    ITexture2D* CreateTexture(const std::string& file) override;
    ITextureCube* CreateTextureCube(const std::string& file) override;
    IFont* CreateFont(const std::string& file) override;
    IShader* CreateShader(const std::string& name, const std::vector<std::string>& vertexDefines,
                          const std::vector<std::string>& fragmentDefines) override;
    IShader* CreateShaderFromFile(const std::string& file, const std::string& vertexDefines,
                                  const std::string& fragmentDefines) override;
    IRenderTarget* CreateRenderTarget(int w, int h, eRenderTargetFormat format, int ignored) override;
    IOcclusionQuery* CreateOcclusionQuery() override;
    IViewport* CreateViewport(HWND window) override;
    // These do nothing: forgetting a resource does not drop it from the lists or the caches.
    void ForgetResource(ITexture*) override {}
    void ForgetResource(IMaterial*) override {}
    void ForgetResource(IShader*) override {}
    void ForgetResource(IRenderTarget*) override {}
    void ForgetResource(IVertexBuffer*) override {}
    void ForgetResource(IIndexBuffer*) override {}
    void ForgetResource(IViewport*) override {}

private:
    // The g_pRenderer value at construction, put back by the destructor.
    IRenderer* m_previous;
    // Defaults that the getters return until the matching setter runs.
    eCompareFunc m_alphaFunc = CMP_OFF;
    eBlendFactor m_src = BLEND_NONE, m_dst = BLEND_NONE;
    int m_fillMode = FILL_SOLID;
    eCullMode m_cullMode = CULL_CW;
    sColor m_clearColor;
    bool m_depthWrite = true;
    eFogMode m_fogMode = FOG_OFF;
    // The current matrix per mode, indexed by mode number. Modes outside 0 to kMatrixModeCount - 1
    // are ignored by the setters, getters and stack calls.
    sMatrix4 m_transforms[kMatrixModeCount];
    // One push stack per mode, filled by PushTransform and emptied by PopTransform.
    std::vector<sMatrix4> m_stacks[kMatrixModeCount];
    // Maps a file name to the last object loaded from it. An entry is reused only while that
    // object's count is above zero; otherwise the next load replaces it with a new object.
    std::map<std::string, cRecordingTexture*> m_textureCache;
    std::map<std::string, cRecordingShader*> m_shaderCache;
};

} // namespace quorbeltest
