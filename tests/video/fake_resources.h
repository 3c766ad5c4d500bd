/*
 * Test doubles for the renderer's shader, material, vertex buffer and 2D texture interfaces. Each
 * one raises a public sBindCounts in Bind (and, except the texture here, in Unbind), so tests can
 * count how often the renderer actually reaches a resource. Each takes the renderer it belongs to,
 * and its destructor calls ForgetResource on it. Their setters, uniforms and buffer calls accept
 * any input and keep nothing. The texture alone wraps a real device texture, so drawing with it
 * samples real pixels.
 */
#pragma once
// Minimal resources for renderer tests: they count Bind and Unbind and, like
// the real ones, leave the renderer's current slots when destroyed.

#include <d3d9.h>

#include <string>
#include <vector>

#include "video/buffer.h"
#include "video/material.h"
#include "video/renderer.h"
#include "video/shader.h"
#include "support/fake_texture.h"
#include "video/texture.h"

namespace videotest {

using namespace quorbel;
using namespace quorbel::video;

// Counters raised by Bind and Unbind. Nothing in these fakes resets them, so tests compare against
// a fresh object or against values read earlier.
struct sBindCounts
{
    int binds = 0;
    int unbinds = 0;
};

class cFakeShader final : public IShader
{
public:
    // The renderer must outlive this object, because the destructor calls back into it.
    explicit cFakeShader(IRenderer* renderer) : m_renderer(renderer) {}
    ~cFakeShader() override { m_renderer->ForgetResource(this); }

    // Reference counting does nothing here, so a fake lives until the test deletes it or it leaves
    // scope.
    void Release() override {}
    void AddRef() override {}
    const std::string& GetName() override { return m_name; }
    // Every uniform setter reports success for any name and value, so code using the shader always
    // carries on.
    bool SetUniform2(const std::string&, const sVector2&) override { return true; }
    bool SetUniform2(const std::string&, const float[2]) override { return true; }
    bool SetUniform3(const std::string&, const sVector3&) override { return true; }
    bool SetUniform3(const std::string&, const float[3]) override { return true; }
    bool SetUniform4(const std::string&, const sVector4&) override { return true; }
    bool SetUniform4(const std::string&, const float[4]) override { return true; }
    bool SetUniform1f(const std::string&, float) override { return true; }
    bool SetUniform1i(const std::string&, int) override { return true; }
    bool SetUniformMatrix(const std::string&, const sMatrix4&) override { return true; }
    bool SetUniformMatrix(const std::string&, const float[16]) override { return true; }
    bool SetUniform1fv(const std::string&, const float*, int) override { return true; }
    bool SetUniform2fv(const std::string&, const float*, int) override { return true; }
    bool SetUniform3fv(const std::string&, const float*, int) override { return true; }
    bool SetUniform4fv(const std::string&, const float*, int) override { return true; }
    void CompileShader() override {}
    // Binding does no device work; it only counts.
    void Bind() override { ++counts.binds; }
    void Unbind() override { ++counts.unbinds; }

    sBindCounts counts;

private:
    IRenderer* m_renderer;
    std::string m_name = "fake";
};

class cFakeMaterial final : public IMaterial
{
public:
    // As with the shader, the destructor calls through this renderer pointer, so the renderer must
    // live longer.
    explicit cFakeMaterial(IRenderer* renderer) : m_renderer(renderer) {}
    ~cFakeMaterial() override { m_renderer->ForgetResource(this); }

    void Release() override {}
    void AddRef() override {}
    void SetMaterialColor(eMaterialColor, const float[4]) override {}
    void SetMaterialColor(eMaterialColor, float, float, float, float) override {}
    void SetMaterialColor(eMaterialColor, const sColor&) override {}
    void SetShininess(float) override {}
    // Texture and render-state setters are ignored, so binding this material changes no device
    // state beyond the count.
    void SetTexture(ITexture*, int) override {}
    void SetTextureAnisotropy(int, int) override {}
    void SetTextureClamp(int, int) override {}
    void SetTextureFiltration(int, int) override {}
    void SetDepthWrite(bool) override {}
    void SetBlendMode(eBlendFactor, eBlendFactor) override {}
    void SetAlphaTest(eCompareFunc, float) override {}
    void SetCullMode(eCullMode) override {}
    void SetName(const std::string&) override {}
    const std::string& GetName() override { return m_name; }
    void Bind() override { ++counts.binds; }
    void Unbind() override { ++counts.unbinds; }

    sBindCounts counts;

private:
    IRenderer* m_renderer;
    std::string m_name;
};

// Binds a real device buffer so draws from it work.
class cFakeVertexBuffer final : public IVertexBuffer
{
public:
    cFakeVertexBuffer(IRenderer* renderer, IDirect3DDevice9* device) : m_renderer(renderer), m_device(device) {}
    ~cFakeVertexBuffer() override { m_renderer->ForgetResource(this); }

    void Release() override {}
    void AddRef() override {}
    // SetData keeps nothing and Lock returns null: the buffer never holds vertices.
    bool SetData(const void*, u32) override { return true; }
    void* Lock(bool) override { return nullptr; }
    void Unlock() override {}
    eBufferUsage GetUsage() override { return BUFFER_STATIC; }
    // The buffer reports itself created without Create ever being called.
    bool IsCreated() override { return true; }
    void Bind() override { ++counts.binds; }
    void Unbind() override { ++counts.unbinds; }
    void Create(eBufferUsage, const sVertexElement*, u32, u32) override {}
    // The buffer adds nothing to memory-usage totals.
    u32 GetMemoryUsage() override { return 0; }

    sBindCounts counts;

private:
    IRenderer* m_renderer;
    IDirect3DDevice9* m_device;
};

// A 2D texture around a device texture of A8R8G8B8 pixels, rows bottom-up.
class cDeviceTexture final : public quorbeltest::cFakeTexture
{
public:
    cDeviceTexture(IRenderer* renderer, IDirect3DDevice9* device, int width, int height, const u32* argbRowsBottomUp);
    ~cDeviceTexture() override;

    void Bind(int stage) override;
    // Four bytes per pixel: a 64 x 48 texture reports 12288.
    u32 GetMemoryUsage() override { return GetWidth() * GetHeight() * 4; }

    // Raised by Bind in the .cpp for every stage bind.
    sBindCounts counts;

private:
    IRenderer* m_renderer;
    IDirect3DDevice9* m_device;
    // Stays null if CreateTexture fails.
    IDirect3DTexture9* m_texture = nullptr;
};

} // namespace videotest
