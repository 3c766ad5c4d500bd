/*
 * Implements shader reference counting and the text helpers that split a shader file at its
 * <vertex> and <fragment> markers. The helpers also build the #define lines that go in front of a
 * section.
 */
#include "video/common_shader.h"

#include "video/shader_cache.h"

namespace quorbel::video {

namespace {

const char kVertexMarker[] = "<vertex>";
const char kFragmentMarker[] = "<fragment>";

// Text after `marker` up to `end` or the end of the text; empty without the marker.
std::string Section(const std::string& text, const std::string& marker, const std::string& end)
{
    // Uses the first occurrence of the marker, and a section ends at the other marker, so
    // "<vertex>A<fragment>B" gives vertex "A" and pixel "B" in either marker order.
    const size_t start = text.find(marker);
    if (start == std::string::npos)
        return {};
    const size_t begin = start + marker.size();
    const size_t stop = text.find(end, begin);
    return text.substr(begin, stop == std::string::npos ? std::string::npos : stop - begin);
}

} // namespace

cCommonShader::cCommonShader(const std::string& name) : m_name(name) {}

cCommonShader::~cCommonShader()
{
    // Leaving the cache on destruction keeps it from holding a pointer to a deleted shader.
    if (m_cache)
        m_cache->Remove(this);
}

void cCommonShader::Release()
{
    if (--m_references > 0)
        return;
    delete this;
}

void cCommonShader::SetSources(const std::string& vertex, const std::string& pixel)
{
    m_vertexSource = vertex;
    m_pixelSource = pixel;
}

sShaderSections SplitShaderSections(const std::string& text)
{
    return {Section(text, kVertexMarker, kFragmentMarker), Section(text, kFragmentMarker, kVertexMarker)};
}

std::string MakeDefinitionText(const std::vector<std::string>& definitions)
{
    std::string text;
    for (const std::string& definition : definitions)
        text += "#define " + definition + "\n";
    return text;
}

std::string PrependDefinitions(const std::string& definitions, const std::string& section)
{
    // When there are definitions, an extra newline follows them, which leaves one blank line
    // before the section.
    return definitions.empty() ? section : definitions + "\n" + section;
}

} // namespace quorbel::video
