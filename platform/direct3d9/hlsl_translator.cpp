/*
 * Turns HLSL text into GLSL 400 and a reflected description. TranslateHlsl first reads the uniform
 * globals from the original text. It then compiles, in a child process, a copy with int and bool
 * uniform types rewritten to float. TranslateSpirv runs cReflector over the SPIR-V with
 * SPIRV-Cross: it records constants, samplers and varyings into sTranslation and renames and
 * re-decorates resources before GLSL is emitted, and FinishGlsl then trims that GLSL.
 * AddDeclaredGlobals restores the base types and defaults the compiler dropped. Successful
 * translations are cached per stage and text.
 */
#include "hlsl_translator.h"

#include "hlsl_isolation.h"

#include <spirv_cross/spirv_glsl.hpp>

#include <exception>
#include <unordered_map>
#include <utility>

namespace quorbel::d3d {
namespace {

// Sampler bindings 0 through 15 are accepted; higher ones are refused.
constexpr uint32_t kMaxSamplerStage = 15;

// Holds references to the compiler and the output. Run changes names and decorations inside the
// compiler, so it must run before compile().
class cReflector
{
public:
    cReflector(spirv_cross::CompilerGLSL& compiler, eShaderStage stage, sTranslation& out)
        : m_compiler(compiler), m_stage(stage), m_out(out)
    {
    }

    bool Run(std::string& error)
    {
        const spirv_cross::ShaderResources resources = m_compiler.get_shader_resources();
        // Only combined image samplers are accepted. Separate images or samplers and any storage
        // resource are refused.
        if (!resources.separate_images.empty() || !resources.separate_samplers.empty() ||
            !resources.storage_buffers.empty() || !resources.storage_images.empty()) {
            error = "error: only sampler2D, sampler3D and samplerCUBE resources are supported\n";
            return false;
        }
        // The loose globals arrive in one uniform block. A second block is taken as a constant
        // buffer and refused.
        if (resources.uniform_buffers.size() > 1) {
            error = "error: constant buffers are not supported\n";
            return false;
        }
        // Block members are added to constants first and sampler entries after them. Inputs are
        // reflected before outputs, and each direction checks duplicates on its own.
        for (const auto& block : resources.uniform_buffers)
            if (!ReflectConstants(block, error))
                return false;
        for (const auto& sampler : resources.sampled_images)
            if (!ReflectSampler(sampler, error))
                return false;
        for (const auto& input : resources.stage_inputs)
            if (!ReflectVarying(input, true, error))
                return false;
        for (const auto& output : resources.stage_outputs)
            if (!ReflectVarying(output, false, error))
                return false;
        // POSITION is found among the built-in outputs, not the stage outputs.
        if (m_stage == eShaderStage::Vertex && !WritesPosition(resources)) {
            error = "error: the vertex program writes no POSITION\n";
            return false;
        }
        return true;
    }

private:
    bool WritesPosition(const spirv_cross::ShaderResources& resources) const
    {
        for (const auto& builtin : resources.builtin_outputs)
            if (builtin.builtin == spv::BuiltInPosition)
                return true;
        return false;
    }

    bool ReflectConstants(const spirv_cross::Resource& block, std::string& error)
    {
        const spirv_cross::SPIRType& type = m_compiler.get_type(block.base_type_id);
        for (uint32_t i = 0; i < type.member_types.size(); ++i) {
            sConstantInfo info;
            if (!ReflectMember(type, block.base_type_id, i, info, error))
                return false;
            m_out.constants.push_back(std::move(info));
        }
        const size_t bytes = m_compiler.get_declared_struct_size(type);
        // The declared size is rounded up to whole 16-byte registers, so 40 bytes gives 3.
        m_out.blob.constantRegisters = static_cast<uint32_t>((bytes + 15) / 16);
        // The block and its type get the same fixed per-stage name for the linker. Binding and set
        // decorations are removed because the options emit no binding qualifiers.
        const char* name = m_stage == eShaderStage::Vertex ? kVertexConstantsName : kPixelConstantsName;
        m_compiler.set_name(block.id, name);
        m_compiler.set_name(block.base_type_id, name);
        m_compiler.unset_decoration(block.id, spv::DecorationBinding);
        m_compiler.unset_decoration(block.id, spv::DecorationDescriptorSet);
        // The block is emitted as one flat uniform array instead of a block.
        m_compiler.flatten_buffer_block(block.id);
        return true;
    }

    bool ReflectMember(const spirv_cross::SPIRType& block, uint32_t blockTypeId, uint32_t index,
                       sConstantInfo& info, std::string& error) const
    {
        const spirv_cross::SPIRType& type = m_compiler.get_type(block.member_types[index]);
        info.name = m_compiler.get_member_name(blockTypeId, index);
        // int and bool globals were rewritten to float before compiling, so any other base type,
        // such as a struct, is refused.
        if (type.basetype != spirv_cross::SPIRType::Float) {
            error = "error: '" + info.name + "': only float, int and bool constants are supported\n";
            return false;
        }
        if (type.array.size() > 1) {
            error = "error: '" + info.name + "': arrays of arrays are not supported\n";
            return false;
        }
        info.offset = m_compiler.type_struct_member_offset(block, index);
        info.size = static_cast<uint32_t>(m_compiler.get_declared_struct_member_size(block, index));
        if (!type.array.empty()) {
            // Only the first array dimension exists here, since arrays of arrays were refused
            // above.
            info.elements = type.array[0];
            info.arrayStride = m_compiler.type_struct_member_array_stride(block, index);
        }
        if (type.columns > 1) {
            // glslang: SPIR-V columns are HLSL rows; RowMajor marks HLSL column_major.
            info.type = eConstantClass::Matrix;
            // Following the note above, an HLSL float3x4 arrives with 3 columns of vecsize 4. That
            // gives rows 3 and columns 4.
            info.rows = type.columns;
            info.columns = type.vecsize;
            info.matrixStride = m_compiler.type_struct_member_matrix_stride(block, index);
            info.columnMajor = m_compiler.has_member_decoration(blockTypeId, index, spv::DecorationRowMajor);
        } else {
            info.type = type.vecsize > 1 ? eConstantClass::Vector : eConstantClass::Scalar;
            info.columns = type.vecsize;
        }
        return true;
    }

    bool ReflectSampler(const spirv_cross::Resource& resource, std::string& error)
    {
        const spirv_cross::SPIRType& type = m_compiler.get_type(resource.type_id);
        sShaderSampler sampler;
        sampler.name = resource.name;
        // The binding is taken as the sampler's stage number.
        sampler.stage = m_compiler.get_decoration(resource.id, spv::DecorationBinding);
        if (type.image.dim == spv::Dim2D)
            sampler.type = eSamplerType::Texture2D;
        else if (type.image.dim == spv::Dim3D)
            sampler.type = eSamplerType::Texture3D;
        else if (type.image.dim == spv::DimCube)
            sampler.type = eSamplerType::TextureCube;
        else {
            error = "error: '" + sampler.name + "': unsupported sampler type\n";
            return false;
        }
        if (sampler.stage > kMaxSamplerStage || !type.array.empty()) {
            error = "error: '" + sampler.name + "': sampler register out of range\n";
            return false;
        }
        m_compiler.unset_decoration(resource.id, spv::DecorationBinding);
        m_compiler.unset_decoration(resource.id, spv::DecorationDescriptorSet);
        sConstantInfo info;
        info.name = sampler.name;
        info.type = eConstantClass::Sampler;
        // The index is read before the push, so it names the sampler about to be appended.
        info.size = 4;
        info.sampler = static_cast<uint32_t>(m_out.blob.samplers.size());
        m_out.constants.push_back(std::move(info));
        m_out.blob.samplers.push_back(std::move(sampler));
        return true;
    }

    bool ReflectVarying(const spirv_cross::Resource& resource, bool input, std::string& error)
    {
        const spirv_cross::SPIRType& type = m_compiler.get_type(resource.type_id);
        // Without a semantic decoration, the variable's name stands in as the semantic.
        std::string semantic = m_compiler.get_decoration_string(resource.id, spv::DecorationUserSemantic);
        if (semantic.empty())
            semantic = resource.name;
        sShaderVarying varying;
        varying.semantic = NormaliseSemantic(semantic);
        varying.components = type.vecsize;
        // Only scalars and vectors of 1 to 4 components pass.
        if (!type.array.empty() || type.columns > 1 || type.vecsize < 1 || type.vecsize > 4) {
            error = "error: '" + semantic + "': unsupported input or output type\n";
            return false;
        }
        std::string name;
        if (m_stage == eShaderStage::Vertex && input) {
            // A vertex input gets its attribute location from its semantic. A semantic with no
            // location is refused.
            varying.location = AttribLocationForSemantic(varying.semantic);
            if (varying.location < 0) {
                error = "error: unsupported vertex input semantic '" + semantic + "'\n";
                return false;
            }
            name = "d3d_a_" + varying.semantic;
            m_compiler.set_decoration(resource.id, spv::DecorationLocation, static_cast<uint32_t>(varying.location));
        } else if (m_stage == eShaderStage::Pixel && !input) {
            if (varying.semantic.rfind("COLOR", 0) != 0) {
                error = "error: unsupported pixel output semantic '" + semantic + "'\n";
                return false;
            }
            // The location is the number after "COLOR". If nothing numeric follows, std::stoi
            // throws, and TranslateSpirv's handler turns that into an error.
            varying.location = std::stoi(varying.semantic.substr(5));
            name = "d3d_o_" + varying.semantic;
            m_compiler.set_decoration(resource.id, spv::DecorationLocation, static_cast<uint32_t>(varying.location));
        } else {
            // Values between stages lose their location and carry a name built from the semantic,
            // so the two stages meet by name.
            name = "d3d_v_" + varying.semantic;
            m_compiler.unset_decoration(resource.id, spv::DecorationLocation);
        }
        // A semantic used twice in the same direction is refused. The earlier decorations on this
        // resource stay set.
        for (const auto& known : input ? m_out.blob.inputs : m_out.blob.outputs)
            if (known.semantic == varying.semantic) {
                error = "error: semantic '" + semantic + "' used twice\n";
                return false;
            }
        m_compiler.set_name(resource.id, name);
        (input ? m_out.blob.inputs : m_out.blob.outputs).push_back(std::move(varying));
        return true;
    }

    spirv_cross::CompilerGLSL& m_compiler;
    eShaderStage m_stage;
    sTranslation& m_out;
};

// Drops the #version line (the linker writes its own) and renames the entry
// point, so the linker's wrapper can be the program's main.
bool FinishGlsl(std::string& glsl, std::string& error)
{
    // The #version line is removed only when the output starts with it.
    if (glsl.rfind("#version", 0) == 0) {
        const size_t end = glsl.find('\n');
        glsl.erase(0, end == std::string::npos ? glsl.size() : end + 1);
    }
    // The leading newline is part of the search, so "void main()" must start a line other than the
    // first.
    const size_t main = glsl.find("\nvoid main()");
    if (main == std::string::npos) {
        error = "error: translated program has no main\n";
        return false;
    }
    // 11 is the length of "void main()"; only that text is replaced.
    glsl.replace(main + 1, 11, "void d3d_main()");
    return true;
}

// What the compiler drops: declared base types and initialisers.
void AddDeclaredGlobals(std::vector<sHlslGlobal> globals, sTranslation& translation)
{
    // Keys are views into the constants' own names. That holds because constants does not change
    // size here. Samplers and entries that already have defaults are left out.
    std::unordered_map<std::string_view, sConstantInfo*> byName;
    for (auto& info : translation.constants)
        if (info.type != eConstantClass::Sampler && info.defaults.empty())
            byName.emplace(info.name, &info);
    // Globals the compiled program has no constant for are ignored. Each name is erased once
    // matched, so a repeated global name fills only its first match.
    for (auto& global : globals)
        if (auto found = byName.find(global.name); found != byName.end()) {
            found->second->baseType = global.baseType;
            found->second->defaults = std::move(global.initialiser);
            byName.erase(found);
        }
}

struct sCacheKey
{
    eShaderStage stage;
    std::string source;
    bool operator==(const sCacheKey&) const = default;
};

struct sCacheKeyHash
{
    size_t operator()(const sCacheKey& key) const
    {
        // Equality compares stage and text in full, so hash collisions only slow the lookup.
        return std::hash<std::string>()(key.source) ^ static_cast<size_t>(key.stage);
    }
};

using tTranslationCache = std::unordered_map<sCacheKey, std::shared_ptr<const sTranslation>, sCacheKeyHash>;

tTranslationCache& TranslationCache()
{
    // One process-wide cache with no eviction and no lock of its own.
    static tTranslationCache cache;
    return cache;
}

} // namespace

bool TranslateSpirv(std::vector<uint32_t> spirv, eShaderStage stage, sTranslation& out, std::string& error)
{
    // SPIRV-Cross reports bad input by throwing, so the whole step runs inside the handler. On
    // failure out may be partly filled.
    try {
        spirv_cross::CompilerGLSL compiler(std::move(spirv));
        out.blob.stage = stage;
        cReflector reflector(compiler, stage, out);
        if (!reflector.Run(error))
            return false;
        spirv_cross::CompilerGLSL::Options options;
        // Desktop GLSL 400 without Vulkan semantics or 420pack, so no binding qualifiers are
        // written. This is why the reflection removes bindings.
        options.version = 400;
        options.es = false;
        options.vulkan_semantics = false;
        options.enable_420pack_extension = false;
        compiler.set_common_options(options);
        out.blob.glsl = compiler.compile();
        return FinishGlsl(out.blob.glsl, error);
    } catch (const std::exception& e) {
        error = std::string("error: ") + e.what() + "\n";
        return false;
    }
}

std::shared_ptr<const sTranslation> TranslateHlsl(std::string_view source, eShaderStage stage, std::string& error)
{
    sCacheKey key{stage, std::string(source)};
    tTranslationCache& cache = TranslationCache();
    // A hit returns the same shared object, even when a different error string was passed in.
    if (auto found = cache.find(key); found != cache.end())
        return found->second;
    std::vector<sHlslGlobal> globals;
    // Globals are read from the untouched text, so their base types are the declared int and bool.
    if (!ReadHlslGlobals(source, globals, error))
        return nullptr;
    // int and bool uniforms live in float registers, as on Direct3D 9.
    std::vector<uint32_t> spirv;
    // The rewritten text keeps every line in place, so compiler messages name the lines of the
    // original source.
    if (!CompileHlslToSpirvIsolated(FloatUniformTypes(source), stage, spirv, error))
        return nullptr;
    auto translation = std::make_shared<sTranslation>();
    if (!TranslateSpirv(std::move(spirv), stage, *translation, error))
        return nullptr;
    // Runs after reflection because it fills the constants that reflection created.
    AddDeclaredGlobals(std::move(globals), *translation);
    // Only successes are cached; each failing text goes through the whole path again.
    cache.emplace(std::move(key), translation);
    return translation;
}

bool ShaderStageForProfile(std::string_view profile, eShaderStage& stage)
{
    // Only exact profile names match. Anything else returns false and leaves stage as it was.
    static constexpr std::string_view kVertex[] = {"vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0"};
    static constexpr std::string_view kPixel[] = {"ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4",
                                                  "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"};
    for (auto name : kVertex)
        if (profile == name) {
            stage = eShaderStage::Vertex;
            return true;
        }
    for (auto name : kPixel)
        if (profile == name) {
            stage = eShaderStage::Pixel;
            return true;
        }
    return false;
}

} // namespace quorbel::d3d
