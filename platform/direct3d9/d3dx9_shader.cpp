/*
 * Compiles HLSL by handing the text to TranslateHlsl, then registers the samplers of the resulting
 * blob and returns the serialised blob as a buffer, with a constant table sharing the translation
 * and sampler set when one is asked for. Only the entry point "main" is accepted, with no macros
 * and no include handler.
 */
#include "d3dx9.h"
#include "d3dx9_buffer.h"
#include "d3dx9_constant_table.h"
#include "hlsl_translator.h"
#include "shader_constants.h"

#include <cstring>
#include <string>

using quorbel::d3d::cD3DXBuffer;

namespace {

// The message becomes a text buffer only when the caller passed somewhere to put it.
HRESULT Fail(HRESULT result, const std::string& message, LPD3DXBUFFER* errorMessages)
{
    if (errorMessages)
        *errorMessages = cD3DXBuffer::FromText(message);
    return result;
}

} // namespace

HRESULT D3DXCompileShader(LPCSTR source, UINT sourceLength, const D3DXMACRO* defines, LPD3DXINCLUDE include,
                          LPCSTR functionName, LPCSTR profile, DWORD, LPD3DXBUFFER* shader,
                          LPD3DXBUFFER* errorMessages, LPD3DXCONSTANTTABLE* constantTable)
{
    using namespace quorbel::d3d;
    // Outputs are cleared first, so every failure leaves them null.
    if (shader)
        *shader = nullptr;
    if (errorMessages)
        *errorMessages = nullptr;
    if (constantTable)
        *constantTable = nullptr;
    eShaderStage stage = eShaderStage::Vertex;
    if (!source || !shader || !profile || !ShaderStageForProfile(profile, stage))
        return Fail(D3DERR_INVALIDCALL, "error: invalid source, output or profile\n", errorMessages);
    // A defines array whose first entry has a null Name counts as empty.
    if ((defines && defines[0].Name) || include)
        return Fail(D3DERR_INVALIDCALL, "error: macros and include handlers are not supported\n", errorMessages);
    if (!functionName || strcmp(functionName, "main") != 0)
        return Fail(D3DERR_INVALIDCALL, "error: the entry point must be \"main\"\n", errorMessages);

    // A length that counts the terminator (or padding) is accepted.
    std::string_view text(source, sourceLength);
    while (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    std::string error;
    auto translation = TranslateHlsl(text, stage, error);
    if (!translation)
        return Fail(E_FAIL, error, errorMessages);
    sShaderBlob blob = translation->blob;
    auto samplers = RegisterShaderSamplers(blob);
    *shader = cD3DXBuffer::FromWords(WriteShaderBlob(blob));
    if (constantTable)
        *constantTable = new cD3DXConstantTable(translation, samplers);
    return D3D_OK;
}
