/*
 * Compiles HLSL source for one shader stage to SPIR-V with glslang, then patches the result so
 * that position and point-size outputs become built-ins. CompileHlslToSpirv drives the whole
 * process: it ensures glslang's process-wide state exists, parses and links the source under the
 * name kSourceName, and on failure rewrites glslang's log into "memory(line): kind: message" form.
 * It then generates SPIR-V and passes it to PatchBuiltinOutputs. That patch walks the instruction
 * stream twice, first collecting semantics and output variables, then rewriting Location
 * decorations in place.
 */
#include "hlsl_front_end.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <utility>

namespace quorbel::d3d {
namespace {

// FormatLog recognises log lines by this name, so it must stay the name passed to
// setStringsWithLengthsAndNames.
constexpr const char* kSourceName = "memory";

// SPIR-V opcodes and enumerants used by the output patch.
constexpr uint32_t kOpDecorate = 71;
constexpr uint32_t kOpVariable = 59;
constexpr uint32_t kOpDecorateString = 5632;
constexpr uint32_t kDecorationBuiltIn = 11;
constexpr uint32_t kDecorationLocation = 30;
constexpr uint32_t kDecorationUserSemantic = 5635;
constexpr uint32_t kStorageClassOutput = 3;
constexpr uint32_t kBuiltInPosition = 0;
constexpr uint32_t kBuiltInPointSize = 1;

// glslang's process-wide tables, made on first use and freed at exit.
class cGlslangProcess
{
public:
    cGlslangProcess() { glslang::InitializeProcess(); }
    ~cGlslangProcess() { glslang::FinalizeProcess(); }
};

void EnsureGlslangProcess()
{
    // A function-local static is constructed once, on the first call even with concurrent callers,
    // and destroyed at process exit, so InitializeProcess and FinalizeProcess each run once.
    static cGlslangProcess process;
}

// "ERROR: memory:12: 'x' : undeclared identifier" -> "memory(12): error: 'x' : undeclared identifier".
std::string FormatLog(const std::string& log)
{
    std::istringstream in(log);
    std::string line, out;
    const std::string prefix = std::string(kSourceName) + ":";
    while (std::getline(in, line)) {
        std::string kind;
        if (line.rfind("ERROR: ", 0) == 0)
            kind = "error";
        else if (line.rfind("WARNING: ", 0) == 0)
            kind = "warning";
        else
            continue;
        // Skips the 7-character "ERROR: " or 9-character "WARNING: " prefix.
        std::string rest = line.substr(kind == "error" ? 7 : 9);
        if (rest.rfind(prefix, 0) == 0) {
            // For "memory:12: 'x' : ...", the first colon after the prefix is at index 9, so
            // number is "12" and message starts at the first non-space after that colon.
            size_t colon = rest.find(':', prefix.size());
            if (colon != std::string::npos) {
                std::string number = rest.substr(prefix.size(), colon - prefix.size());
                size_t start = rest.find_first_not_of(' ', colon + 1);
                std::string message = start == std::string::npos ? "" : rest.substr(start);
                out += std::string(kSourceName) + "(" + number + "): " + kind + ": " + message + "\n";
                continue;
            }
        }
        // Lines without a source location keep their text, with the kind lowercased.
        out += kind + ": " + rest + "\n";
    }
    // When no line has an ERROR or WARNING prefix, the raw log is returned so its text is not
    // lost.
    return out.empty() ? log : out;
}

uint32_t NormalisedBuiltin(const std::string& semantic)
{
    const std::string s = NormaliseSemantic(semantic);
    if (s == "POSITION0")
        return kBuiltInPosition;
    if (s == "PSIZE0")
        return kBuiltInPointSize;
    return UINT32_MAX;
}

// glslang turns a POSITION (PSIZE) vertex output into the built-in only for
// out parameters, not for members of a returned struct or the return value.
// With UserSemantic decorations, rewrite "OpDecorate %v Location N" of such
// an output into "OpDecorate %v BuiltIn Position" (same word count).
void PatchBuiltinOutputs(std::vector<uint32_t>& words)
{
    constexpr uint32_t kHeaderWords = 5;
    std::vector<std::pair<uint32_t, uint32_t>> builtins; // id, builtin
    std::vector<uint32_t> outputs;
    for (size_t i = kHeaderWords; i < words.size();) {
        // Each SPIR-V instruction begins with a word holding its word count in the high 16 bits
        // and its opcode in the low 16.
        const uint32_t op = words[i] & 0xffff, count = words[i] >> 16;
        // A zero or overrunning count means the stream cannot be walked, so the function returns
        // with nothing patched.
        if (count == 0 || i + count > words.size())
            return;
        if (op == kOpDecorateString && count >= 4 && words[i + 2] == kDecorationUserSemantic) {
            // OpDecorateString's operands are the target id, the decoration, then a string packed
            // four bytes per word from word 3; strnlen bounds the string by the instruction's
            // remaining bytes.
            const char* text = reinterpret_cast<const char*>(&words[i + 3]);
            const size_t maxLength = (count - 3) * 4;
            const std::string semantic(text, strnlen(text, maxLength));
            const uint32_t builtin = NormalisedBuiltin(semantic);
            if (builtin != UINT32_MAX)
                builtins.emplace_back(words[i + 1], builtin);
        }
        // OpVariable's operands are result type, result id and storage class, so the id is word 2
        // and the class is word 3. Only Output variables are collected, so an input with a
        // POSITION semantic keeps its location.
        if (op == kOpVariable && count >= 4 && words[i + 3] == kStorageClassOutput)
            outputs.push_back(words[i + 2]);
        i += count;
    }
    for (const auto& [id, builtin] : builtins) {
        if (std::find(outputs.begin(), outputs.end(), id) == outputs.end())
            continue;
        for (size_t i = kHeaderWords; i < words.size();) {
            const uint32_t op = words[i] & 0xffff, count = words[i] >> 16;
            // Location and BuiltIn each take one literal, so overwriting two words keeps the count
            // at 4 and leaves every later instruction offset unchanged.
            if (op == kOpDecorate && count == 4 && words[i + 1] == id && words[i + 2] == kDecorationLocation) {
                words[i + 2] = kDecorationBuiltIn;
                words[i + 3] = builtin;
            }
            i += count;
        }
    }
}

} // namespace

bool CompileHlslToSpirv(std::string_view source, eShaderStage stage, std::vector<uint32_t>& spirv,
                        std::string& error)
{
    EnsureGlslangProcess();
    // Any stage other than Vertex is compiled as a fragment shader.
    const EShLanguage language = stage == eShaderStage::Vertex ? EShLangVertex : EShLangFragment;
    glslang::TShader shader(language);
    const std::string text(source);
    const char* strings[] = {text.c_str()};
    const int lengths[] = {static_cast<int>(text.size())};
    const char* names[] = {kSourceName};
    shader.setStringsWithLengthsAndNames(strings, lengths, names, 1);
    shader.setEntryPoint("main");
    shader.setSourceEntryPoint("main");
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    shader.setShiftBinding(glslang::EResUbo, 100);
    const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl |
                                                   EShMsgHlslDX9Compatible);
    if (!shader.parse(GetDefaultResources(), 100, false, messages)) {
        error = FormatLog(shader.getInfoLog());
        return false;
    }
    glslang::TProgram program;
    program.addShader(&shader);
    const bool linked = program.link(messages) && program.mapIO();
    // This message is checked before the link result, so a missing entry point gets a short fixed
    // message instead of glslang's log, even when linking reported success.
    if (strstr(program.getInfoLog(), "Entry point not found")) {
        error = "error: entry point \"main\" not found\n";
        return false;
    }
    if (!linked) {
        error = FormatLog(program.getInfoLog());
        return false;
    }
    glslang::SpvOptions options;
    options.disableOptimizer = false; // HLSL needs legalisation
    spv::SpvBuildLogger logger;
    spirv.clear();
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &logger, &options);
    // Fewer than five words means not even the SPIR-V header was emitted, and PatchBuiltinOutputs
    // starts reading after that header.
    if (spirv.size() < 5) {
        error = "error: no code generated\n" + logger.getAllMessages();
        return false;
    }
    PatchBuiltinOutputs(spirv);
    return true;
}

} // namespace quorbel::d3d
