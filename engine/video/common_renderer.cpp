/*
 * Implements the platform-independent renderer. Each state setter checks its argument and compares
 * it with the cached value; only on a change does it update the cache and call the matching Apply
 * hook of the platform subclass. Material, shader, target and buffer setters keep the current
 * object and call its Bind and Unbind, while ForgetResource clears a cached pointer so that no
 * later Set call unbinds a destroyed object. Resource creation goes through m_resources and
 * m_shaders, and a cException from it becomes one log line and a null result. Shaders and fonts
 * come from the NewShader and NewFont hooks, which throw in this class.
 */
#include "video/common_renderer.h"

#include <algorithm>
#include <memory>

#include "core/exception.h"
#include "core/log.h"
#include "video/buffer.h"
#include "video/common_font.h"
#include "video/common_shader.h"
#include "video/dds_texture_loader.h"
#include "video/jpg_texture_loader.h"
#include "video/material.h"
#include "video/render_target.h"
#include "video/shader.h"
#include "video/texture.h"
#include "video/texture_loader.h"
#include "video/tga_texture_loader.h"

namespace quorbel::video {

// Display names for the renderer features, with kRendererFeatureCount entries.
const char* const g_RendererFeatureNames[kRendererFeatureCount] = {
    "Rendering to target",     "Anisotropic filtering",   "Cube textures",           "NP2 cube textures",
    "Mipmapped cube textures", "NP2 textures",            "Vertex shaders 1.1",      "Vertex shaders 2.0",
    "Vertex shaders 3.0",      "Fragemnt shaders 1.1",    "Fragemnt shaders 1.2",    "Fragemnt shaders 1.3",
    "Fragemnt shaders 1.4",    "Fragemnt shaders 2.0",    "Fragemnt shaders 3.0",
};

namespace {

// A message without the line end some texts carry, so the log line ends once.
std::string WithoutLineEnd(const cException& e)
{
    // Strips every trailing newline, so "bad file\n\n" becomes "bad file".
    std::string message = e.GetMessage();
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    return message;
}

} // namespace

void LogCreationFailure(const char* operation, const cException& e)
{
    // With operation "CreateFont" and the message "no file\n", this logs
    // "cCommonRenderer::CreateFont : no file" followed by a single newline.
    LogError("cCommonRenderer::%s : %s\n", operation, WithoutLineEnd(e).c_str());
}

namespace {

bool IsValid(eCompareFunc func)
{
    return func >= 0 && func < kCompareFuncCount;
}

bool IsValid(eBlendFactor factor)
{
    return factor >= 0 && factor < kBlendFactorCount;
}

// Runs a creation; a cException below becomes one log line and a null result.
template <class tResult, class tMake>
tResult* Guarded(const char* operation, tMake&& make)
{
    // Only cException is caught here; any other exception reaches the caller.
    try {
        return make();
    } catch (const cException& e) {
        LogCreationFailure(operation, e);
        return nullptr;
    }
}

[[noreturn]] void ThrowUnavailable(const char* what)
{
    // This always throws, which lets the NewShader and NewFont stubs end without a return.
    ThrowException("%s are not available in this build", what);
}

} // namespace

// The camera starts at the embedded default camera, so GetCurrentCamera is non-null until
// SetCurrentCamera changes it. TGA, DDS and JPG loaders are registered for 2D textures, and DDS
// for cube maps.
cCommonRenderer::cCommonRenderer() : m_camera(&m_defaultCamera)
{
    RegisterTexture2DLoader(&cTGATexture2DLoader::Instance());
    RegisterTexture2DLoader(&cDDSTexture2DLoader::Instance());
    RegisterTexture2DLoader(&cJPGTexture2DLoader::Instance());
    RegisterCubeMapLoader(&cDDSTextureCubeLoader::Instance());
}

cCommonRenderer::~cCommonRenderer() = default;

void cCommonRenderer::SetAlphaTest(eCompareFunc func, float ref)
{
    // The float ref is compared exactly, and a func outside the enum range is dropped without a
    // log line.
    if (!IsValid(func) || (func == m_alphaFunc && ref == m_alphaRef))
        return;
    m_alphaFunc = func;
    m_alphaRef = ref;
    ApplyAlphaTest(func, ref);
}

void cCommonRenderer::SetBlendMode(eBlendFactor src, eBlendFactor dst)
{
    if (!IsValid(src) || !IsValid(dst) || (src == m_srcBlend && dst == m_dstBlend))
        return;
    m_srcBlend = src;
    m_dstBlend = dst;
    ApplyBlendMode(src, dst);
}

void cCommonRenderer::SetFillMode(int mode)
{
    // Only FILL_WIREFRAME and FILL_SOLID are accepted; any other int is ignored.
    if ((mode != FILL_WIREFRAME && mode != FILL_SOLID) || mode == m_fillMode)
        return;
    m_fillMode = mode;
    ApplyFillMode(mode);
}

void cCommonRenderer::SetCullMode(eCullMode mode)
{
    if (mode < 0 || mode >= kCullModeCount || mode == m_cullMode)
        return;
    m_cullMode = mode;
    ApplyCullMode(mode);
}

void cCommonRenderer::SetDepthWrite(bool enable)
{
    if (enable == m_depthWrite)
        return;
    m_depthWrite = enable;
    ApplyDepthWrite(enable);
}

void cCommonRenderer::SetColorWrite(bool enable)
{
    // Colour writes are switched through blending. With ZERO/ONE the result is 0*src + 1*dst,
    // which leaves the framebuffer as it was. Enabling resets blending to BLEND_NONE, which drops
    // any earlier blend mode.
    if (enable)
        SetBlendMode(BLEND_NONE, BLEND_NONE);
    else
        SetBlendMode(BLEND_ZERO, BLEND_ONE);
}

void cCommonRenderer::SetTexture(ITexture* texture, int stage)
{
    // Binding the same texture to a stage again sends nothing to the device.
    if (stage < 0 || stage >= kTextureStages || m_textures[stage] == texture)
        return;
    m_textures[stage] = texture;
    ApplyTexture(texture, stage);
}

void cCommonRenderer::SetFogMode(eFogMode mode)
{
    if (mode < 0 || mode >= kFogModeCount || mode == m_fogMode)
        return;
    m_fogMode = mode;
    ApplyFogMode(mode);
}

ITexture* cCommonRenderer::GetBoundTexture(int stage) const
{
    return stage >= 0 && stage < kTextureStages ? m_textures[stage] : nullptr;
}

void cCommonRenderer::SetMaterial(IMaterial* material)
{
    if (material == m_material)
        return;
    if (material) {
        // The previous material is not unbound: the new one sets every state it owns.
        material->Bind();
        m_material = material;
        return;
    }
    // Reaching this point means material is null and differs from m_material, so previous is
    // non-null. The cache is cleared before Unbind runs.
    IMaterial* previous = m_material;
    m_material = nullptr;
    previous->Unbind();
}

void cCommonRenderer::SetShader(IShader* shader)
{
    if (shader == m_shader)
        return;
    // The old shader is unbound before the new one is bound, and the pointer changes between those
    // two steps; render targets and buffers below follow the same order.
    if (m_shader)
        m_shader->Unbind();
    m_shader = shader;
    if (shader)
        shader->Bind();
}

void cCommonRenderer::SetRenderTarget(IRenderTarget* target)
{
    if (target == m_renderTarget)
        return;
    if (m_renderTarget)
        m_renderTarget->Unbind();
    m_renderTarget = target;
    if (target)
        target->Bind();
}

void cCommonRenderer::SetVertexBuffer(IVertexBuffer* buffer)
{
    if (buffer == m_vertexBuffer)
        return;
    if (m_vertexBuffer)
        m_vertexBuffer->Unbind();
    m_vertexBuffer = buffer;
    if (buffer)
        buffer->Bind();
}

void cCommonRenderer::SetIndexBuffer(IIndexBuffer* buffer)
{
    if (buffer == m_indexBuffer)
        return;
    if (m_indexBuffer)
        m_indexBuffer->Unbind();
    m_indexBuffer = buffer;
    if (buffer) {
        // The index type is recorded before binding, so GetIndexDataType matches the bound buffer.
        m_indexType = buffer->GetDataType();
        buffer->Bind();
    }
}

void cCommonRenderer::ForgetBoundBuffers()
{
    // Only the cache is cleared, with no Unbind, so the next SetVertexBuffer or SetIndexBuffer
    // call with the same buffer binds it again instead of skipping it as unchanged.
    m_vertexBuffer = nullptr;
    m_indexBuffer = nullptr;
}

void cCommonRenderer::SetTextureFiltration(int filtration)
{
    // Existing textures get the new value through the resource manager, and the stored default
    // goes to every texture the CreateTexture overloads make later.
    m_resources.SetTextureFiltration(filtration);
    m_defaultFiltration = filtration;
}

void cCommonRenderer::SetTextureAnisotropy(int anisotropy)
{
    m_resources.SetTextureAnisotropy(anisotropy);
    m_defaultAnisotropy = anisotropy;
}

void cCommonRenderer::SetTextureQuality(int level)
{
    m_textureQuality = level;
}

u32 cCommonRenderer::GetTextureMemoryUsage()
{
    // Counts 2D textures only.
    return GetTexture2DMemoryUsage();
}

u32 cCommonRenderer::GetTexture2DMemoryUsage()
{
    return m_resources.GetTexture2DMemoryUsage();
}

u32 cCommonRenderer::GetTexture3DMemoryUsage()
{
    ThrowException("cCommonRenderer::GetTexture3DMemoryUsage : not implemented yet");
}

u32 cCommonRenderer::GetTextureCubeMemoryUsage()
{
    ThrowException("cCommonRenderer::GetTextureCubeMemoryUsage : not implemented yet");
}

u32 cCommonRenderer::GetVertexBufferMemoryUsage()
{
    return m_resources.GetVertexBufferMemoryUsage();
}

u32 cCommonRenderer::GetIndexBufferMemoryUsage()
{
    return m_resources.GetIndexBufferMemoryUsage();
}

void cCommonRenderer::RegisterTexture2DLoader(ITexture2DLoader* loader)
{
    if (!loader) {
        LogError("cCommonRenderer::RegisterTexture2DLoader : NULL loader\n");
        return;
    }
    const std::string extension = loader->GetExtension();
    Log("Registering texture loader for '%s'... ", extension.c_str());
    m_resources.RegisterTexture2DLoader(loader);
    Log("done\n");
}

void cCommonRenderer::RegisterCubeMapLoader(ITextureCubeLoader* loader)
{
    if (!loader) {
        LogError("cCommonRenderer::RegisterCubeMapLoader : NULL loader\n");
        return;
    }
    const std::string extension = loader->GetExtension();
    Log("Registering cube map loader for '%s'... ", extension.c_str());
    m_resources.RegisterCubeMapLoader(loader);
    Log("done\n");
}

void cCommonRenderer::RenderAxes(const sVector3& origin, float length)
{
    // Draws X in red, Y in green and Z in blue, each from origin to origin plus length along its
    // axis.
    RenderLine3D(origin, origin + sVector3(length, 0.0f, 0.0f), sColor(u8(255), 0, 0, 255));
    RenderLine3D(origin, origin + sVector3(0.0f, length, 0.0f), sColor(u8(0), 255, 0, 255));
    RenderLine3D(origin, origin + sVector3(0.0f, 0.0f, length), sColor(u8(0), 0, 255, 255));
}

IVertexBuffer* cCommonRenderer::CreateVertexBuffer(eBufferUsage usage, const sVertexElement* format, u32 stride,
                                                   u32 sizeBytes)
{
    // Guarded turns a cException from the resource manager into a log line and a null return.
    return Guarded<IVertexBuffer>("CreateVertexBuffer", [&] {
        return m_resources.CreateVertexBuffer(usage, format, stride, sizeBytes);
    });
}

IIndexBuffer* cCommonRenderer::CreateIndexBuffer(eBufferUsage usage, eDataType type, u32 sizeBytes)
{
    return Guarded<IIndexBuffer>("CreateIndexBuffer",
                                 [&] { return m_resources.CreateIndexBuffer(usage, type, sizeBytes); });
}

ITexture2D* cCommonRenderer::CreateTexture(const u8* pixels, u32 width, u32 height, u32 bytesPerPixel)
{
    return Guarded<ITexture2D>("CreateTexture", [&] {
        return m_resources.CreateTexture2D(pixels, width, height, bytesPerPixel, m_defaultFiltration,
                                           m_defaultAnisotropy);
    });
}

ITexture2D* cCommonRenderer::CreateTexture(const std::string& file)
{
    Log("Creating texture( %s )... ", file.c_str());
    ITexture2D* texture = nullptr;
    // Unlike Guarded, this path first logs "failed" on the progress line and then logs the message
    // without stripping its line end.
    try {
        texture = m_resources.CreateTexture2D(file, m_defaultFiltration, m_defaultAnisotropy);
    } catch (const cException& e) {
        Log("failed\n");
        LogError("cCommonRenderer::CreateTexture : %s\n", e.GetMessage());
        return nullptr;
    }
    // A null result without an exception also logs "failed".
    Log(texture ? "succeeded\n" : "failed\n");
    return texture;
}

ITextureCube* cCommonRenderer::CreateTextureCube(const std::string& file)
{
    Log("Creating cube texture... ");
    ITextureCube* texture =
        Guarded<ITextureCube>("CreateTexture", [&] { return m_resources.CreateTextureCube(file); });
    Log(texture ? "succeeded\n" : "failed\n");
    return texture;
}

IFont* cCommonRenderer::CreateFont(const std::string& file)
{
    return Guarded<IFont>("CreateFont", [&]() -> IFont* {
        // The unique_ptr deletes the font if Create throws, and release hands the caller the one
        // reference the font starts with.
        std::unique_ptr<cCommonFont> font(NewFont(file));
        font->Create(file);
        return font.release();
    });
}

IShader* cCommonRenderer::CreateShader(const std::string& name, const std::vector<std::string>& vertexDefines,
                                       const std::vector<std::string>& fragmentDefines)
{
    // The copies are sorted so that the same defines in any order give the same texts:
    // {"SKIN","FOG"} yields "#define FOG\n#define SKIN\n".
    std::vector<std::string> vertex = vertexDefines, fragment = fragmentDefines;
    std::sort(vertex.begin(), vertex.end());
    std::sort(fragment.begin(), fragment.end());
    return CreateShaderFromFile(name, MakeDefinitionText(vertex), MakeDefinitionText(fragment));
}

IShader* cCommonRenderer::CreateShaderFromFile(const std::string& file, const std::string& vertexDefines,
                                               const std::string& fragmentDefines)
{
    try {
        // GetOrLoad gets the shader through m_shaders and is given NewShader as the way to make a
        // new one. A cException from either is logged with the file name and gives null.
        return m_shaders.GetOrLoad(file, vertexDefines, fragmentDefines,
                                   [this](const std::string& name) { return NewShader(name); });
    } catch (const cException& e) {
        LogError("cCommonRenderer::CreateShader( %s ) : %s\n", file.c_str(), WithoutLineEnd(e).c_str());
    }
    return nullptr;
}

cCommonShader* cCommonRenderer::NewShader(const std::string&)
{
    // Subclasses with shader support override this; the base version throws cException.
    ThrowUnavailable("shader programs");
}

cCommonFont* cCommonRenderer::NewFont(const std::string&)
{
    ThrowUnavailable("fonts");
}

void cCommonRenderer::ForgetResource(ITexture* texture)
{
    if (!texture)
        return;
    // Every stage is checked because one texture can be bound to several stages, and each match is
    // cleared both in the cache and on the device.
    for (int stage = 0; stage < kTextureStages; ++stage) {
        if (m_textures[stage] != texture)
            continue;
        m_textures[stage] = nullptr;
        ApplyTexture(nullptr, stage);
    }
}

void cCommonRenderer::ForgetResource(IMaterial* material)
{
    // Because only the cache is cleared, a later SetMaterial(nullptr) no longer calls Unbind on
    // this object.
    if (material && material == m_material)
        m_material = nullptr;
}

void cCommonRenderer::ForgetResource(IShader* shader)
{
    // Without this, the next SetShader would call Unbind on the forgotten shader; the
    // render-target form below clears its pointer for the same reason.
    if (shader && shader == m_shader)
        m_shader = nullptr;
}

void cCommonRenderer::ForgetResource(IRenderTarget* target)
{
    if (target && target == m_renderTarget)
        m_renderTarget = nullptr;
}

void cCommonRenderer::ForgetResource(IVertexBuffer* buffer)
{
    if (buffer && buffer == m_vertexBuffer)
        m_vertexBuffer = nullptr;
    // The buffer is passed to the resource manager's removal whether or not it was bound.
    m_resources.RemoveVertexBuffer(buffer);
}

void cCommonRenderer::ForgetResource(IIndexBuffer* buffer)
{
    if (buffer && buffer == m_indexBuffer)
        m_indexBuffer = nullptr;
    m_resources.RemoveIndexBuffer(buffer);
}

void cCommonRenderer::ForgetResource(IViewport* viewport)
{
    // Only the pointer set by SetCurrentViewportPointer is cleared.
    if (viewport && viewport == m_viewport)
        m_viewport = nullptr;
}

} // namespace quorbel::video
