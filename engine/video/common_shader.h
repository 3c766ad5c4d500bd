#pragma once

#include <string>
#include <vector>

#include "video/shader.h"

namespace quorbel::video {

class cShaderCache;

// Name, reference count and the two program sources of a shader. The vector
// and matrix setters forward to the array forms.
class cCommonShader : public IShader
{
public:
    explicit cCommonShader(const std::string& name = "unknown");
    ~cCommonShader() override;
    cCommonShader(const cCommonShader&) = delete;
    cCommonShader& operator=(const cCommonShader&) = delete;

    // At 0 the shader leaves its cache and is destroyed.
    void Release() override;
    void AddRef() override { ++m_references; }
    const std::string& GetName() override { return m_name; }

    bool SetUniform2(const std::string& name, const sVector2& value) override { return SetUniform2(name, &value.x); }
    bool SetUniform3(const std::string& name, const sVector3& value) override { return SetUniform3(name, &value.x); }
    bool SetUniform4(const std::string& name, const sVector4& value) override { return SetUniform4(name, &value.x); }
    bool SetUniformMatrix(const std::string& name, const sMatrix4& value) override
    {
        return SetUniformMatrix(name, value.m);
    }
    using IShader::SetUniform2;
    using IShader::SetUniform3;
    using IShader::SetUniform4;
    using IShader::SetUniformMatrix;

    void SetSources(const std::string& vertex, const std::string& pixel);
    const std::string& GetVertexSource() const { return m_vertexSource; }
    const std::string& GetPixelSource() const { return m_pixelSource; }
    int GetReferenceCount() const { return m_references; }

    // Set by the cache that holds the shader; null detaches it.
    void SetCache(cShaderCache* cache) { m_cache = cache; }

private:
    std::string m_name;
    int m_references = 1;
    std::string m_vertexSource;
    std::string m_pixelSource;
    cShaderCache* m_cache = nullptr;
};

// The vertex and pixel sections of a shader file; a missing marker gives an
// empty section.
struct sShaderSections
{
    std::string vertex;
    std::string pixel;
};
sShaderSections SplitShaderSections(const std::string& text);

// "#define " + definition + "\n" for each definition, in the given order.
std::string MakeDefinitionText(const std::vector<std::string>& definitions);

// A section with its definition text in front (and one "\n" between them);
// the section alone when there are no definitions.
std::string PrependDefinitions(const std::string& definitions, const std::string& section);

} // namespace quorbel::video
