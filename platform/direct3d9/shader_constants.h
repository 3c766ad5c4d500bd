#pragma once
// Constant storage of one compiled program. Constants are kept per program,
// not per device as on Direct3D 9: a constant table writes into the storage of
// the program it was compiled with, whether that program is bound or not.
//
// D3DXCompileShader creates the storage and keeps it with the constant table;
// the device's CreateVertexShader / CreatePixelShader takes the same storage
// with AcquireShaderConstants(blob). The device's Set*ShaderConstantF writes
// into the storage of the bound shader.

#include "shader_blob.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quorbel::d3d {

class cShaderConstants
{
public:
    cShaderConstants(uint32_t registers, const std::vector<sShaderSampler>& samplers);

    // Writes count vec4 registers from start; the part outside the array is
    // ignored. Integer data (int/bool constants) is stored as float values.
    void SetF(uint32_t start, const float* data, uint32_t count);
    // Writes single components: register `reg`, component 0..3.
    void SetComponents(uint32_t reg, uint32_t component, const float* data, uint32_t count);

    uint32_t RegisterCount() const { return static_cast<uint32_t>(m_registers.size() / 4); }
    const float* Registers() const { return m_registers.data(); }

    // Texture stage of sampler i (index into the blob's sampler list).
    uint32_t SamplerCount() const { return static_cast<uint32_t>(m_samplerStages.size()); }
    uint32_t SamplerStage(uint32_t sampler) const;
    void SetSamplerStage(uint32_t sampler, uint32_t stage);

    // Grows with every change; the linker uploads when it differs from the
    // value it saw last.
    uint64_t Generation() const { return m_generation; }

private:
    std::vector<float> m_registers; // 4 floats per register
    std::vector<uint32_t> m_samplerStages;
    uint64_t m_generation = 1;
};

// The storage registered for blob.programId, or a new one for a blob that has
// none (registrations end with the last owner).
std::shared_ptr<cShaderConstants> AcquireShaderConstants(const sShaderBlob& blob);

// Gives a freshly compiled blob a new program id and creates and registers
// its storage.
std::shared_ptr<cShaderConstants> RegisterShaderConstants(sShaderBlob& blob);

} // namespace quorbel::d3d
