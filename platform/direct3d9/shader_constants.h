#pragma once
// Shader constants as Direct3D 9 keeps them:
// - cConstantRegisters: a device's float constant registers (one file for
//   vertex programs, one for pixel programs), shared by every program of that
//   stage. Set*ShaderConstantF and the constant tables write them; a program
//   reads register N as element N of its constant array, uploaded when the
//   registers it reads changed since its last upload.
// - cShaderSamplers: the texture stage each sampler of one compiled program
//   reads. Setting a sampler constant to an integer changes it; this is kept
//   per program (D3DXCompileShader creates it, CreateVertexShader /
//   CreatePixelShader takes the same one with AcquireShaderSamplers(blob)).

#include "shader_blob.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quorbel::d3d {

class cConstantRegisters
{
public:
    explicit cConstantRegisters(uint32_t count);

    // False (and nothing written) when the range does not fit.
    bool Set(uint32_t start, const float* data, uint32_t count);
    bool Get(uint32_t start, float* data, uint32_t count) const;

    uint32_t Count() const { return static_cast<uint32_t>(m_stamps.size()); }
    const float* Data() const { return m_values.data(); }
    // Grows with every change.
    uint64_t Generation() const { return m_generation; }
    // The registers below `limit` written after generation `since`, as the
    // range [first, end); empty (first == end) when none were.
    void ChangedSince(uint64_t since, uint32_t limit, uint32_t& first, uint32_t& end) const;

private:
    std::vector<float> m_values;   // 4 floats per register
    std::vector<uint64_t> m_stamps; // generation of each register's last change
    uint64_t m_generation = 1;
};

class cShaderSamplers
{
public:
    explicit cShaderSamplers(const std::vector<sShaderSampler>& samplers);

    // Texture stage of sampler i (index into the blob's sampler list).
    uint32_t Count() const { return static_cast<uint32_t>(m_stages.size()); }
    uint32_t Stage(uint32_t sampler) const;
    void SetStage(uint32_t sampler, uint32_t stage);

    // Grows with every change.
    uint64_t Generation() const { return m_generation; }

private:
    std::vector<uint32_t> m_stages;
    uint64_t m_generation = 1;
};

// The samplers registered for blob.programId, or new ones for a blob that has
// none (registrations end with the last owner).
std::shared_ptr<cShaderSamplers> AcquireShaderSamplers(const sShaderBlob& blob);

// Gives a freshly compiled blob a new program id and creates and registers
// its samplers.
std::shared_ptr<cShaderSamplers> RegisterShaderSamplers(sShaderBlob& blob);

} // namespace quorbel::d3d
