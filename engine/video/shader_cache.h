#pragma once

#include <functional>
#include <map>
#include <string>

namespace quorbel::video {

class cCommonShader;
class IShader;

// Shaders by file name and their two definition texts. Each shader holds
// one entry and leaves the cache when it is destroyed.
class cShaderCache
{
public:
    // Makes an empty shader of the renderer for a name; throws cException.
    using tMaker = std::function<cCommonShader*(const std::string& name)>;

    cShaderCache() = default;
    // Destroys the shaders still cached.
    ~cShaderCache();
    cShaderCache(const cShaderCache&) = delete;
    cShaderCache& operator=(const cShaderCache&) = delete;

    // The cached shader of the triple, without a new reference.
    cCommonShader* Find(const std::string& file, const std::string& vertexDefines,
                        const std::string& fragmentDefines) const;
    // The cached shader with one more reference, or a new one loaded from the
    // file and compiled. Null when the file cannot be opened; a compile error
    // is thrown after the new shader has been destroyed.
    IShader* GetOrLoad(const std::string& file, const std::string& vertexDefines, const std::string& fragmentDefines,
                       const tMaker& make);
    // Called by a shader that is being destroyed.
    void Remove(cCommonShader* shader);
    // Destroys every cached shader.
    void Clear();
    size_t GetCount() const { return m_entries.size(); }

private:
    struct sEntry
    {
        std::string vertexDefines;
        std::string fragmentDefines;
        cCommonShader* shader;
    };

    std::multimap<std::string, sEntry> m_entries;
};

} // namespace quorbel::video
