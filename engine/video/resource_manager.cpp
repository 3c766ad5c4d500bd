/*
 * Implements the renderer's resource registry. A name is completed against the registered loader
 * extensions, and its extension picks the loader. The factory supplies the device object that the
 * decoded pixels are uploaded into. File textures are cached by resolved name in m_textures, which
 * deletes them in DestroyCachedTextures; memory textures and buffers go to the caller. Buffers are
 * only listed, for the count and usage queries, and must be taken out through the Remove methods.
 * The file system and the factory are looked up on each use and throw when absent.
 */
#include "video/resource_manager.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/engine.h"
#include "core/exception.h"
#include "core/file.h"
#include "core/file_system.h"
#include "video/buffer.h"
#include "video/common_texture.h"
#include "video/image_reader.h"
#include "video/resource_factory.h"
#include "video/texture_loader.h"

namespace quorbel::video {

// For example "maps/rock.tga" gives ".tga" and "rock" gives an empty string; the dot is kept,
// which is the form a loader's GetExtension key needs in order to be found.
std::string GetNameExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

namespace {

IFileSystem& FileSystem()
{
    if (!g_pFileSystem)
        ThrowException("cResourceManager : no file system");
    return *g_pFileSystem;
}

// Completes a name without extension with the first loader extension under
// which the file exists.
template <class tLoaderMap>
std::string Resolve(const std::string& name, const tLoaderMap& loaders)
{
    // A name that already has any extension, even one no loader knows, is returned unchanged.
    if (!GetNameExtension(name).empty())
        return name;
    // The loader map is ordered by extension. So with ".dds" and ".tga" loaders, and both
    // "rock.dds" and "rock.tga" present, "rock" becomes "rock.dds". With no match the bare name
    // comes back and the caller then fails on its empty extension.
    for (const auto& [extension, loader] : loaders) {
        const std::string candidate = name + extension;
        if (FileSystem().FileExists(candidate.c_str()))
            return candidate;
    }
    return name;
}

template <class tBuffer>
u32 SumMemoryUsage(const std::vector<tBuffer*>& buffers)
{
    // Summed in 64 bits and clamped, so buffers of 3 GiB and 2 GiB report 0xFFFFFFFF rather than a
    // wrapped 1 GiB.
    u64 total = 0;
    for (tBuffer* buffer : buffers)
        total += buffer->GetMemoryUsage();
    return static_cast<u32>(std::min<u64>(total, 0xFFFFFFFFu));
}

template <class tBuffer>
void Remove(std::vector<tBuffer*>& buffers, tBuffer* buffer)
{
    // Erase-remove drops every occurrence of the pointer; an unlisted pointer leaves the list
    // unchanged.
    buffers.erase(std::remove(buffers.begin(), buffers.end(), buffer), buffers.end());
}

} // namespace

cResourceManager::~cResourceManager()
{
    DestroyCachedTextures();
}

void cResourceManager::DestroyCachedTextures()
{
    // Clearing after the deletes keeps later lookups and the settings loops from reaching freed
    // textures.
    for (auto& [name, texture] : m_textures)
        delete texture;
    m_textures.clear();
}

cResourceFactory& cResourceManager::Factory() const
{
    if (!m_factory)
        ThrowException("cResourceManager : no resource factory");
    return *m_factory;
}

void cResourceManager::RegisterTexture2DLoader(ITexture2DLoader* loader)
{
    if (!loader)
        ThrowException("cResourceManager::RegisterTexture2DLoader : NULL pointer to texture loader");
    m_loaders.emplace(loader->GetExtension(), loader);
}

void cResourceManager::RegisterCubeMapLoader(ITextureCubeLoader* loader)
{
    if (!loader)
        ThrowException("cResourceManager::RegisterCubeMapLoader : NULL pointer to cube map loader");
    m_cubeLoaders.emplace(loader->GetExtension(), loader);
}

std::string cResourceManager::ResolveName(const std::string& name) const
{
    return Resolve(name, m_loaders);
}

void cResourceManager::Upload(cCommonTexture2D* texture, int filtration, int anisotropy)
{
    // Settings are applied only after Create has uploaded the image; a throw from Create skips
    // them.
    texture->Create();
    texture->SetFiltration(filtration);
    texture->SetAnisotropy(anisotropy);
}

ITexture2D* cResourceManager::CreateTexture2D(const std::string& name, int filtration, int anisotropy)
{
    const std::string resolved = ResolveName(name);
    // Keyed by the resolved name, so "rock" and "rock.tga" share one texture when they resolve
    // alike; a hit keeps its own filtration and anisotropy and ignores the arguments.
    if (auto cached = m_textures.find(resolved); cached != m_textures.end()) {
        cached->second->AddRef();
        return cached->second;
    }
    const auto found = m_loaders.find(GetNameExtension(resolved));
    if (found == m_loaders.end())
        ThrowException("unsupported image format");

    // The unique_ptr deletes the new texture if the file cannot be opened or if loading or
    // uploading throws.
    std::unique_ptr<cCommonTexture2D> texture(Factory().CreateTexture2D(resolved.c_str()));
    tFilePtr file(FileSystem().OpenFile(resolved.c_str()));
    if (!file)
        return nullptr;
    sImageData& image = texture->GetImageData();
    found->second->LoadTexture(file.get(), &image.pixels, &image.width, &image.height, &image.bytesPerPixel,
                               &image.mipCount, &image.compression);
    file.reset();
    Upload(texture.get(), filtration, anisotropy);
    // Cached only after a successful upload, so a failed load leaves no entry behind.
    m_textures[resolved] = texture.get();
    return texture.release();
}

ITexture2D* cResourceManager::CreateTexture2D(const u8* pixels, u32 width, u32 height, u32 bytesPerPixel,
                                              int filtration, int anisotropy)
{
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
        ThrowException("cResourceManager::CreateTexture : invalid texture size %ux%u", width, height);
    if (bytesPerPixel != 3 && bytesPerPixel != 4)
        ThrowException("cResourceManager::CreateTexture : unsupported bytes per pixel %u", bytesPerPixel);
    std::unique_ptr<cCommonTexture2D> texture(Factory().CreateTexture2D(nullptr));
    // Computed in 64 bits: 4096 x 4096 x 4 gives 67108864 bytes.
    const u64 bytes = u64(width) * height * bytesPerPixel;
    sImageData& image = texture->GetImageData();
    // A failed allocation becomes a cException, and the unique_ptr then deletes the texture.
    image.pixels = new (std::nothrow) u8[bytes];
    if (!image.pixels)
        ThrowException("failed to allocate memory");
    if (pixels)
        std::memcpy(image.pixels, pixels, bytes);
    else
        std::memset(image.pixels, 0, bytes);
    image.width = width;
    image.height = height;
    image.bytesPerPixel = bytesPerPixel;
    // Uncompressed with no mip levels. Memory textures are not cached, so the settings loops and
    // GetTexture2DMemoryUsage do not reach them.
    image.compression = 0;
    image.mipCount = 0;
    Upload(texture.get(), filtration, anisotropy);
    return texture.release();
}

ITextureCube* cResourceManager::CreateTextureCube(const std::string& name)
{
    // Cube names resolve against the cube loaders, not the 2D ones.
    const std::string resolved = Resolve(name, m_cubeLoaders);
    if (m_cubeLoaders.find(GetNameExtension(resolved)) == m_cubeLoaders.end())
        ThrowException("unsupported image format");
    // No renderer of this engine has a cube texture class: nothing is cached.
    ITextureCube* texture = Factory().CreateTextureCube(resolved.c_str());
    // If the factory does return one, it is released and the call throws; a null from the factory
    // gives null here.
    if (texture) {
        texture->Release();
        ThrowException("cube textures are not supported by this renderer");
    }
    return nullptr;
}

IVertexBuffer* cResourceManager::CreateVertexBuffer(eBufferUsage usage, const sVertexElement* layout, u32 stride,
                                                    u32 bytes)
{
    // If Create throws, the unique_ptr deletes the buffer before it is ever listed.
    std::unique_ptr<IVertexBuffer> buffer(Factory().CreateVertexBuffer());
    buffer->Create(usage, layout, stride, bytes);
    // The list only records the buffer for the counts and usage totals; the caller owns it.
    m_vertexBuffers.push_back(buffer.get());
    return buffer.release();
}

IIndexBuffer* cResourceManager::CreateIndexBuffer(eBufferUsage usage, eDataType type, u32 bytes)
{
    std::unique_ptr<IIndexBuffer> buffer(Factory().CreateIndexBuffer());
    buffer->Create(usage, type, bytes);
    m_indexBuffers.push_back(buffer.get());
    return buffer.release();
}

void cResourceManager::RemoveVertexBuffer(IVertexBuffer* buffer)
{
    Remove(m_vertexBuffers, buffer);
}

void cResourceManager::RemoveIndexBuffer(IIndexBuffer* buffer)
{
    Remove(m_indexBuffers, buffer);
}

void cResourceManager::SetTextureFiltration(int filtration)
{
    // Only cached file textures are reached; memory textures keep their own settings.
    for (auto& [name, texture] : m_textures)
        texture->SetFiltration(filtration);
}

void cResourceManager::SetTextureAnisotropy(int anisotropy)
{
    for (auto& [name, texture] : m_textures)
        texture->SetAnisotropy(anisotropy);
}

u32 cResourceManager::GetTexture2DMemoryUsage() const
{
    u64 total = 0;
    for (const auto& [name, texture] : m_textures)
        total += texture->GetMemoryUsage();
    return static_cast<u32>(std::min<u64>(total, 0xFFFFFFFFu));
}

u32 cResourceManager::GetVertexBufferMemoryUsage() const
{
    return SumMemoryUsage(m_vertexBuffers);
}

u32 cResourceManager::GetIndexBufferMemoryUsage() const
{
    return SumMemoryUsage(m_indexBuffers);
}

} // namespace quorbel::video
