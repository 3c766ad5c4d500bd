/*
 * Serialises a shader blob into 32-bit words and reads it back with bounds checks, along with the
 * semantic and attribute-location lookups. A blob is a header (magic, total word count, version)
 * followed by stage, programId as low then high word, register count, GLSL text, inputs, outputs
 * and samplers. WriteShaderBlob and ParseShaderBlob must keep that field order in step. cWriter
 * appends words and patches the total in Finish; cReader starts after the header, checks every
 * read against the count, and keeps the first failure message.
 */
#include "shader_blob.h"

#include <cctype>
#include <cstring>

namespace quorbel::d3d {
namespace {

constexpr uint32_t kMagic = 0x4C534751; // "QGSL"
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMaxWords = 1u << 24;  // 64 MB
constexpr uint32_t kMaxEntries = 64;
constexpr uint32_t kMaxRegisters = 4096;

class cWriter
{
public:
    void Word(uint32_t value) { m_words.push_back(value); }
    // The length word comes first, then the bytes zero-padded to whole words: "abcde" takes one
    // length word and two text words.
    void Text(const std::string& text)
    {
        Word(static_cast<uint32_t>(text.size()));
        const size_t first = m_words.size();
        m_words.resize(first + (text.size() + 3) / 4, 0);
        if (!text.empty())
            memcpy(&m_words[first], text.data(), text.size());
    }
    std::vector<uint32_t> Finish()
    {
        // Word 1 is the total including the three header words, so ShaderBlobWordCount needs only
        // a pointer; Finish moves the words out, so it is called once.
        m_words[1] = static_cast<uint32_t>(m_words.size());
        return std::move(m_words);
    }

private:
    std::vector<uint32_t> m_words{kMagic, 0, kVersion};
};

class cReader
{
public:
    cReader(const uint32_t* words, uint32_t count) : m_words(words), m_count(count) {}

    bool Word(uint32_t& value)
    {
        if (m_position >= m_count)
            return Fail("truncated");
        value = m_words[m_position++];
        return true;
    }
    bool Text(std::string& text, uint32_t maxLength)
    {
        uint32_t length = 0;
        if (!Word(length))
            return false;
        // The length bound comes before the remaining-words check, so (length + 3) / 4 stays
        // small; m_position never passes m_count, so the subtraction cannot wrap.
        if (length > maxLength || (length + 3) / 4 > m_count - m_position)
            return Fail("bad text length");
        text.assign(reinterpret_cast<const char*>(m_words + m_position), length);
        m_position += (length + 3) / 4;
        return true;
    }
    bool Fail(const char* what)
    {
        // Keeps the first failure, since later checks often fail only as a consequence; the false
        // return lets callers write `return reader.Fail(...)`.
        if (m_error.empty())
            m_error = what;
        return false;
    }
    bool AtEnd() const { return m_position == m_count; }
    const std::string& Error() const { return m_error; }

private:
    const uint32_t* m_words;
    uint32_t m_count;
    // Starts past magic, count and version, which ParseShaderBlob checks itself.
    uint32_t m_position = 3;
    std::string m_error;
};

void WriteVaryings(cWriter& writer, const std::vector<sShaderVarying>& list)
{
    writer.Word(static_cast<uint32_t>(list.size()));
    for (const auto& varying : list) {
        writer.Text(varying.semantic);
        writer.Word(varying.components);
        // -1 is stored as 0xFFFFFFFF and reads back as -1 through the int cast in ReadVaryings.
        writer.Word(static_cast<uint32_t>(varying.location));
    }
}

bool ReadVaryings(cReader& reader, std::vector<sShaderVarying>& list)
{
    uint32_t count = 0;
    if (!reader.Word(count))
        return false;
    if (count > kMaxEntries)
        return reader.Fail("too many inputs or outputs");
    list.resize(count);
    for (auto& varying : list) {
        uint32_t location = 0;
        if (!reader.Text(varying.semantic, 64) || !reader.Word(varying.components) || !reader.Word(location))
            return false;
        varying.location = static_cast<int>(location);
        // Locations -1 to 15 match the range of kAttribLocations.
        if (varying.components < 1 || varying.components > 4 || varying.location < -1 || varying.location > 15)
            return reader.Fail("bad input or output");
    }
    return true;
}

bool ReadSamplers(cReader& reader, std::vector<sShaderSampler>& list)
{
    uint32_t count = 0;
    if (!reader.Word(count))
        return false;
    if (count > kMaxEntries)
        return reader.Fail("too many samplers");
    list.resize(count);
    for (auto& sampler : list) {
        uint32_t type = 0;
        if (!reader.Text(sampler.name, 256) || !reader.Word(sampler.stage) || !reader.Word(type))
            return false;
        // Types 1 to 3 are exactly the eSamplerType values.
        if (sampler.stage > 15 || type < 1 || type > 3)
            return reader.Fail("bad sampler");
        sampler.type = static_cast<eSamplerType>(type);
    }
    return true;
}

} // namespace

int AttribLocationForUsage(uint32_t usage, uint32_t usageIndex)
{
    // Exact match on both fields: usage 5, index 2 gives 10 (TEXCOORD2); a pair not in the table
    // gives -1.
    for (const auto& entry : kAttribLocations)
        if (entry.usage == usage && entry.usageIndex == usageIndex)
            return entry.location;
    return -1;
}

int AttribLocationForSemantic(std::string_view semantic)
{
    // Compares exactly, so the semantic must already be normalised: "texcoord" gives -1 and
    // "TEXCOORD0" gives 8.
    for (const auto& entry : kAttribLocations)
        if (semantic == entry.semantic)
            return entry.location;
    return -1;
}

std::string NormaliseSemantic(std::string_view semantic)
{
    std::string name;
    for (char c : semantic)
        name += static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (name == "SV_POSITION")
        name = "POSITION";
    else if (name.rfind("SV_TARGET", 0) == 0)
        name = "COLOR" + name.substr(9);
    else if (name == "SV_DEPTH")
        name = "DEPTH";
    // A missing index means 0: "FOG" becomes "FOG0", and an empty semantic becomes "0".
    if (name.empty() || !isdigit(static_cast<unsigned char>(name.back())))
        name += "0";
    return name;
}

bool sShaderBlob::WritesOutput(std::string_view semantic) const
{
    // Exact compare against normalised semantics; vertex outputs hold no POSITION entry, so
    // "POSITION0" is not found for them.
    for (const auto& output : outputs)
        if (output.semantic == semantic)
            return true;
    return false;
}

std::vector<uint32_t> WriteShaderBlob(const sShaderBlob& blob)
{
    cWriter writer;
    writer.Word(static_cast<uint32_t>(blob.stage));
    writer.Word(static_cast<uint32_t>(blob.programId));
    writer.Word(static_cast<uint32_t>(blob.programId >> 32));
    writer.Word(blob.constantRegisters);
    writer.Text(blob.glsl);
    WriteVaryings(writer, blob.inputs);
    WriteVaryings(writer, blob.outputs);
    writer.Word(static_cast<uint32_t>(blob.samplers.size()));
    for (const auto& sampler : blob.samplers) {
        writer.Text(sampler.name);
        writer.Word(sampler.stage);
        writer.Word(static_cast<uint32_t>(sampler.type));
    }
    return writer.Finish();
}

uint32_t ShaderBlobWordCount(const uint32_t* words)
{
    // Reads words[0] and words[1] before the size is known, so the pointer must reach at least two
    // words; 3 is the smallest total, a header alone.
    if (!words || words[0] != kMagic || words[1] < 3 || words[1] > kMaxWords)
        return 0;
    return words[1];
}

bool ParseShaderBlob(const uint32_t* words, sShaderBlob& blob, std::string* error)
{
    const uint32_t count = ShaderBlobWordCount(words);
    cReader reader(words, count);
    uint32_t stage = 0, idLow = 0, idHigh = 0;
    // words[2] is read only once a count of at least 3 is known.
    bool ok = count != 0 && words[2] == kVersion;
    if (!ok)
        reader.Fail("not a compiled shader");
    // Fields are read straight into blob, so a failed parse can leave it partly filled; stage and
    // programId are set only on success.
    ok = ok && reader.Word(stage) && reader.Word(idLow) && reader.Word(idHigh) &&
         reader.Word(blob.constantRegisters) && reader.Text(blob.glsl, count * 4) &&
         ReadVaryings(reader, blob.inputs) && ReadVaryings(reader, blob.outputs) && ReadSamplers(reader, blob.samplers);
    if (ok && (stage < 1 || stage > 2))
        ok = reader.Fail("bad stage");
    if (ok && blob.constantRegisters > kMaxRegisters)
        ok = reader.Fail("too many constant registers");
    if (ok && !reader.AtEnd())
        ok = reader.Fail("trailing data");
    if (!ok) {
        if (error)
            *error = "invalid shader code: " + reader.Error();
        return false;
    }
    blob.stage = static_cast<eShaderStage>(stage);
    blob.programId = (static_cast<uint64_t>(idHigh) << 32) | idLow;
    return true;
}

} // namespace quorbel::d3d
