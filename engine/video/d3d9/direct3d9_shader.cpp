/*
 * Compiles HLSL sources with D3DX into a vs_1_1 vertex program and a ps_2_0 pixel program, both
 * with entry point "main". It keeps each program's constant table. Uniform setters write by name
 * into whichever tables exist. Bind uploads the combined world, view and projection matrix and
 * then sets both programs. CompileShader must run first; otherwise Bind installs null programs,
 * which is Direct3D 9's fixed-function pipeline. The destructor detaches the shader from its
 * renderer before releasing the device objects.
 */
#include "video/d3d9/direct3d9_shader.h"
#include "video/d3d9/direct3d9_release.h"

#include <cstring>

#include "core/exception.h"
#include "video/common_renderer.h"
#include "video/d3d9/direct3d9_error.h"

namespace quorbel::video {

namespace {

// Copies the device's matrix byte for byte into an sMatrix4. The HRESULT is ignored, and the
// zero-initialised D3DMATRIX means a failed read yields an all-zero matrix.
sMatrix4 ReadTransform(IDirect3DDevice9* device, D3DTRANSFORMSTATETYPE state)
{
    D3DMATRIX m{};
    device->GetTransform(state, &m);
    sMatrix4 result;
    std::memcpy(result.m, &m, sizeof result.m);
    return result;
}

} // namespace

// Splits at the last '.', so "water.fx" becomes "water_d3d9.fx". A name with no '.' is returned
// unchanged.
std::string GetDirect3D9ShaderFileName(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return name;
    return name.substr(0, dot) + "_d3d9" + name.substr(dot);
}

cDirect3D9Shader::cDirect3D9Shader(const std::string& name, IDirect3DDevice9* device, cCommonRenderer* renderer)
    : cCommonShader(name), m_device(device), m_renderer(renderer)
{
}

cDirect3D9Shader::~cDirect3D9Shader()
{
    // Clears the current shader before forgetting and releasing, so the renderer never keeps a
    // pointer to a shader being destroyed.
    if (m_renderer && m_renderer->GetCurrentShader() == this)
        m_renderer->SetShader(nullptr);
    if (m_renderer)
        m_renderer->ForgetResource(this);
    ReleaseDeviceObjects();
}

// Used by the destructor and by CompileShader before it recompiles.
void cDirect3D9Shader::ReleaseDeviceObjects()
{
    ReleaseObject(m_vertexShader);
    ReleaseObject(m_pixelShader);
    ReleaseObject(m_vertexConstants);
    ReleaseObject(m_pixelConstants);
}

// Returns the compiled code buffer; the caller releases it after creating the program. Error text
// is copied up to the buffer's size and is never read past its end.
ID3DXBuffer* cDirect3D9Shader::Compile(const std::string& source, const char* profile, const char* stage,
                                       ID3DXConstantTable** table)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), nullptr, nullptr, "main",
                                         profile, 0, &code, &errors, table);
    std::string message;
    if (errors) {
        const char* text = static_cast<const char*>(errors->GetBufferPointer());
        message.assign(text, strnlen(text, errors->GetBufferSize()));
        errors->Release();
    }
    // A success HRESULT with no code buffer is also treated as a failure. The code and the partly
    // built table are released before throwing.
    if (FAILED(hr) || !code) {
        ReleaseObject(code);
        ReleaseObject(*table);
        // Falls back to the HRESULT's text when the compiler gave no message.
        if (message.empty())
            message = GetDirect3D9ErrorText(hr);
        ThrowException("cDirect3D9Shader::CompileShader( %s ) : %s\n", stage, message.c_str());
    }
    return code;
}

void cDirect3D9Shader::CompileShader()
{
    if (!m_device)
        ThrowException("cDirect3D9Shader::CompileShader : no device");
    // Releasing first means a recompile replaces the old programs and tables. An empty source
    // leaves that program absent.
    ReleaseDeviceObjects();
    if (!GetVertexSource().empty()) {
        ID3DXBuffer* code = Compile(GetVertexSource(), "vs_1_1", "vertex", &m_vertexConstants);
        const HRESULT hr =
            m_device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &m_vertexShader);
        // Released whether or not creation succeeded, since the device no longer needs the
        // bytecode after the call.
        code->Release();
        if (FAILED(hr))
            ThrowException("cDirect3D9Shader::CompileShader : CreateVertexShader failed, %s\n",
                           GetDirect3D9ErrorText(hr));
    }
    if (!GetPixelSource().empty()) {
        ID3DXBuffer* code = Compile(GetPixelSource(), "ps_2_0", "fragment", &m_pixelConstants);
        const HRESULT hr =
            m_device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &m_pixelShader);
        code->Release();
        if (FAILED(hr))
            ThrowException("cDirect3D9Shader::CompileShader : CreatePixelShader failed, %s\n",
                           GetDirect3D9ErrorText(hr));
    }
}

// Always returns true. The results of the constant-table calls, such as a name missing from a
// table, are not checked.
bool cDirect3D9Shader::SetValue(const std::string& name, const void* data, UINT bytes)
{
    if (m_vertexConstants)
        m_vertexConstants->SetValue(m_device, name.c_str(), data, bytes);
    if (m_pixelConstants)
        m_pixelConstants->SetValue(m_device, name.c_str(), data, bytes);
    return true;
}

bool cDirect3D9Shader::SetFloats(const std::string& name, const float* values, UINT count)
{
    // A null pointer sets nothing and still reports true. count is in floats, so a matrix of 16
    // floats writes 64 bytes.
    return values ? SetValue(name, values, count * sizeof(float)) : true;
}

bool cDirect3D9Shader::SetUniform1i(const std::string& name, int value)
{
    return SetValue(name, &value, sizeof value);
}

bool cDirect3D9Shader::SetFloatArray(const std::string& name, const float* values, int count, int width)
{
    if (!values || count <= 0)
        return true;
    // Total floats sent; for example, three vec4 values (count 3, width 4) send 12 floats.
    const UINT floats = static_cast<UINT>(count) * static_cast<UINT>(width);
    if (m_vertexConstants)
        m_vertexConstants->SetFloatArray(m_device, name.c_str(), values, floats);
    if (m_pixelConstants)
        m_pixelConstants->SetFloatArray(m_device, name.c_str(), values, floats);
    return true;
}

bool cDirect3D9Shader::SetUniform1fv(const std::string& name, const float* values, int count)
{
    return SetFloatArray(name, values, count, 1);
}

bool cDirect3D9Shader::SetUniform2fv(const std::string& name, const float* values, int count)
{
    return SetFloatArray(name, values, count, 2);
}

bool cDirect3D9Shader::SetUniform3fv(const std::string& name, const float* values, int count)
{
    return SetFloatArray(name, values, count, 3);
}

bool cDirect3D9Shader::SetUniform4fv(const std::string& name, const float* values, int count)
{
    return SetFloatArray(name, values, count, 4);
}

void cDirect3D9Shader::Bind()
{
    if (!m_device)
        return;
    if (m_vertexConstants) {
        // Built only when a vertex constant table exists. It multiplies world, then view, then
        // projection, reading each matrix from the device at bind time.
        const sMatrix4 worldViewProjection = ReadTransform(m_device, D3DTS_WORLD) * ReadTransform(m_device, D3DTS_VIEW) *
                                             ReadTransform(m_device, D3DTS_PROJECTION);
        m_vertexConstants->SetValue(m_device, "d3d_WorldViewProjectionMatrix", worldViewProjection.m,
                                    sizeof worldViewProjection.m);
    }
    // A null program here selects the fixed-function stage for whichever program is absent.
    m_device->SetVertexShader(m_vertexShader);
    m_device->SetPixelShader(m_pixelShader);
}

void cDirect3D9Shader::Unbind()
{
    if (!m_device)
        return;
    // Returns both stages to the fixed-function pipeline.
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
}

} // namespace quorbel::video
