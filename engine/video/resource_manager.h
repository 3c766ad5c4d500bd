#pragma once

#include <map>
#include <string>
#include <vector>

#include "video/renderer_types.h"

namespace quorbel::video {

class cCommonTexture2D;
class cResourceFactory;
class ITexture2D;
class ITextureCube;
class ITexture2DLoader;
class ITextureCubeLoader;
class IVertexBuffer;
class IIndexBuffer;
struct sVertexElement;

// The renderer's registry: image loaders by extension, file textures cached
// by name, and the live vertex and index buffers. Device objects come from
// the factory; files are opened through g_pFileSystem. Failures throw
// cException; a file that cannot be opened gives null.
class cResourceManager
{
public:
    explicit cResourceManager(cResourceFactory* factory = nullptr) : m_factory(factory) {}
    // Destroys the cached textures; buffers belong to their holders.
    ~cResourceManager();
    cResourceManager(const cResourceManager&) = delete;
    cResourceManager& operator=(const cResourceManager&) = delete;

    void SetFactory(cResourceFactory* factory) { m_factory = factory; }
    // Destroys every cached texture (before the device goes away).
    void DestroyCachedTextures();

    // The first loader of an extension stays registered.
    void RegisterTexture2DLoader(ITexture2DLoader* loader);
    void RegisterCubeMapLoader(ITextureCubeLoader* loader);

    // A name without extension gets the first 2D loader extension (in
    // extension order) under which the file exists; otherwise it is kept.
    std::string ResolveName(const std::string& name) const;

    // A file texture: the cached one with one more reference, or a new one,
    // loaded, uploaded and given the sampling settings. Null when the file
    // cannot be opened.
    ITexture2D* CreateTexture2D(const std::string& name, int filtration, int anisotropy);
    // A "__memory" texture with a copy of the pixels (zeros for null pixels), uploaded.
    ITexture2D* CreateTexture2D(const u8* pixels, u32 width, u32 height, u32 bytesPerPixel, int filtration,
                                int anisotropy);
    // The factory makes no cube textures on every renderer; null then.
    ITextureCube* CreateTextureCube(const std::string& name);

    IVertexBuffer* CreateVertexBuffer(eBufferUsage usage, const sVertexElement* layout, u32 stride, u32 bytes);
    IIndexBuffer* CreateIndexBuffer(eBufferUsage usage, eDataType type, u32 bytes);
    // Called by a buffer that is being destroyed.
    void RemoveVertexBuffer(IVertexBuffer* buffer);
    void RemoveIndexBuffer(IIndexBuffer* buffer);

    // Applied to every cached texture.
    void SetTextureFiltration(int filtration);
    void SetTextureAnisotropy(int anisotropy);

    u32 GetTexture2DMemoryUsage() const;
    u32 GetVertexBufferMemoryUsage() const;
    u32 GetIndexBufferMemoryUsage() const;
    size_t GetVertexBufferCount() const { return m_vertexBuffers.size(); }
    size_t GetIndexBufferCount() const { return m_indexBuffers.size(); }

private:
    cResourceFactory& Factory() const;
    // Uploads a new texture and applies the settings; destroys it on failure.
    static void Upload(cCommonTexture2D* texture, int filtration, int anisotropy);

    cResourceFactory* m_factory;
    std::map<std::string, cCommonTexture2D*> m_textures;
    std::map<std::string, ITexture2DLoader*> m_loaders;
    std::map<std::string, ITextureCubeLoader*> m_cubeLoaders;
    std::vector<IVertexBuffer*> m_vertexBuffers;
    std::vector<IIndexBuffer*> m_indexBuffers;
};

// The extension of a name: from its last '.' to the end, empty without one.
std::string GetNameExtension(const std::string& name);

} // namespace quorbel::video
