#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <string>

#include "video/common_shader.h"

namespace quorbel::video {

class cCommonRenderer;

// The file name of a shader on this renderer: "_d3d9" before the last '.'.
std::string GetDirect3D9ShaderFileName(const std::string& name);

// A vertex and a pixel program compiled with D3DX; either may be absent.
// Uniforms go to the constant tables of the programs that exist.
class cDirect3D9Shader final : public cCommonShader
{
public:
    cDirect3D9Shader(const std::string& name, IDirect3DDevice9* device, cCommonRenderer* renderer);
    // A shader still current in the renderer is unbound first.
    ~cDirect3D9Shader() override;

    bool SetUniform2(const std::string& name, const float value[2]) override { return SetFloats(name, value, 2); }
    bool SetUniform3(const std::string& name, const float value[3]) override { return SetFloats(name, value, 3); }
    bool SetUniform4(const std::string& name, const float value[4]) override { return SetFloats(name, value, 4); }
    bool SetUniform1f(const std::string& name, float value) override { return SetFloats(name, &value, 1); }
    bool SetUniform1i(const std::string& name, int value) override;
    bool SetUniformMatrix(const std::string& name, const float value[16]) override
    {
        return SetFloats(name, value, 16);
    }
    bool SetUniform1fv(const std::string& name, const float* values, int count) override;
    bool SetUniform2fv(const std::string& name, const float* values, int count) override;
    bool SetUniform3fv(const std::string& name, const float* values, int count) override;
    bool SetUniform4fv(const std::string& name, const float* values, int count) override;
    using cCommonShader::SetUniform2;
    using cCommonShader::SetUniform3;
    using cCommonShader::SetUniform4;
    using cCommonShader::SetUniformMatrix;

    // Compiles the non-empty sources; throws cException.
    void CompileShader() override;
    // Sets "d3d_WorldViewProjectionMatrix" from the device's world, view and
    // projection, then both programs (an absent one as none).
    void Bind() override;
    void Unbind() override;

    bool HasVertexProgram() const { return m_vertexShader != nullptr; }
    bool HasPixelProgram() const { return m_pixelShader != nullptr; }

private:
    void ReleaseDeviceObjects();
    // Writes the bytes by name into each constant table that exists.
    bool SetValue(const std::string& name, const void* data, UINT bytes);
    bool SetFloats(const std::string& name, const float* values, UINT count);
    bool SetFloatArray(const std::string& name, const float* values, int count, int width);
    // Compiles one source into its code buffer and constant table.
    ID3DXBuffer* Compile(const std::string& source, const char* profile, const char* stage,
                         ID3DXConstantTable** table);

    IDirect3DDevice9* m_device;
    cCommonRenderer* m_renderer;
    IDirect3DVertexShader9* m_vertexShader = nullptr;
    IDirect3DPixelShader9* m_pixelShader = nullptr;
    ID3DXConstantTable* m_vertexConstants = nullptr;
    ID3DXConstantTable* m_pixelConstants = nullptr;
};

} // namespace quorbel::video
