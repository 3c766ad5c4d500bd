/*
 * Keeps compiled shaders keyed by source file plus the vertex and pixel definition texts, so each
 * combination is loaded and compiled once and later requests only add a reference. GetOrLoad reads
 * the file, splits it into vertex and pixel sections, puts each section's definitions in front,
 * and compiles. The shader is linked back through SetCache so that its destruction can call
 * Remove.
 */
#include "video/shader_cache.h"

#include <memory>

#include "core/engine.h"
#include "core/exception.h"
#include "core/file.h"
#include "core/file_system.h"
#include "video/common_shader.h"

namespace quorbel::video {

namespace {

// The file's sections with the definition texts in front.
void LoadShaderCode(cCommonShader& shader, IFile& file, const std::string& vertexDefines,
                    const std::string& fragmentDefines)
{
    const u32 size = file.GetSize();
    // One extra byte holds the terminator written after the bytes actually read, which may be
    // fewer than the size.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[u64(size) + 1]);
    if (!buffer)
        ThrowException("cResourceManager::LoadShaderCode : failed to allocate memory");
    file.Seek(0, SEEK_ORIGIN_BEGIN);
    const u32 read = file.Read(buffer.get(), 1, size);
    buffer[read] = '\0';
    const sShaderSections sections = SplitShaderSections(std::string(buffer.get(), read));
    shader.SetSources(PrependDefinitions(vertexDefines, sections.vertex),
                      PrependDefinitions(fragmentDefines, sections.pixel));
}

} // namespace

cShaderCache::~cShaderCache()
{
    Clear();
}

void cShaderCache::Clear()
{
    while (!m_entries.empty()) {
        // The entry is erased and the back link cleared before the delete, so the dying shader
        // does not call Remove on an entry this loop is removing.
        cCommonShader* shader = m_entries.begin()->second.shader;
        m_entries.erase(m_entries.begin());
        shader->SetCache(nullptr);
        delete shader;
    }
}

cCommonShader* cShaderCache::Find(const std::string& file, const std::string& vertexDefines,
                                  const std::string& fragmentDefines) const
{
    // The entries of one file are scanned for the two exact definition texts; other definitions of
    // the same file are separate shaders.
    const auto [first, last] = m_entries.equal_range(file);
    for (auto it = first; it != last; ++it) {
        if (it->second.vertexDefines == vertexDefines && it->second.fragmentDefines == fragmentDefines)
            return it->second.shader;
    }
    return nullptr;
}

IShader* cShaderCache::GetOrLoad(const std::string& file, const std::string& vertexDefines,
                                 const std::string& fragmentDefines, const tMaker& make)
{
    if (cCommonShader* cached = Find(file, vertexDefines, fragmentDefines)) {
        cached->AddRef();
        return cached;
    }
    if (!g_pFileSystem)
        return nullptr;
    tFilePtr source(g_pFileSystem->OpenFile(file.c_str()));
    if (!source)
        return nullptr;
    cCommonShader* shader = make(file);
    if (!shader)
        ThrowException("failed to allocate memory for shader");
    // Entered and linked before loading, so that deleting the shader on a failure also takes its
    // entry out through Remove.
    m_entries.emplace(file, sEntry{vertexDefines, fragmentDefines, shader});
    shader->SetCache(this);
    try {
        LoadShaderCode(*shader, *source, vertexDefines, fragmentDefines);
        shader->CompileShader();
    } catch (...) {
        // A broken shader stays out of the cache: the next request tries again.
        delete shader;
        throw;
    }
    return shader;
}

void cShaderCache::Remove(cCommonShader* shader)
{
    // Scans all entries by pointer and erases the first match; an unknown pointer changes nothing.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second.shader == shader) {
            m_entries.erase(it);
            return;
        }
    }
}

} // namespace quorbel::video
