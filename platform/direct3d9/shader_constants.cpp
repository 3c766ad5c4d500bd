#include "shader_constants.h"

#include <algorithm>
#include <unordered_map>

namespace quorbel::d3d {
namespace {

// Program id -> storage, for as long as a constant table or shader holds it.
class cConstantRegistry
{
public:
    std::shared_ptr<cShaderConstants> Find(uint64_t programId)
    {
        Purge();
        auto found = m_entries.find(programId);
        return found == m_entries.end() ? nullptr : found->second.lock();
    }
    void Add(uint64_t programId, const std::shared_ptr<cShaderConstants>& storage)
    {
        Purge();
        m_entries[programId] = storage;
    }
    uint64_t NewId() { return ++m_lastId; }

private:
    void Purge()
    {
        std::erase_if(m_entries, [](const auto& entry) { return entry.second.expired(); });
    }

    std::unordered_map<uint64_t, std::weak_ptr<cShaderConstants>> m_entries;
    uint64_t m_lastId = 0;
};

cConstantRegistry& Registry()
{
    static cConstantRegistry registry;
    return registry;
}

} // namespace

cShaderConstants::cShaderConstants(uint32_t registers, const std::vector<sShaderSampler>& samplers)
    : m_registers(static_cast<size_t>(registers) * 4, 0.0f)
{
    for (const auto& sampler : samplers)
        m_samplerStages.push_back(sampler.stage);
}

void cShaderConstants::SetF(uint32_t start, const float* data, uint32_t count)
{
    if (!data || start >= RegisterCount())
        return;
    count = std::min(count, RegisterCount() - start);
    std::copy(data, data + static_cast<size_t>(count) * 4, m_registers.begin() + static_cast<size_t>(start) * 4);
    ++m_generation;
}

void cShaderConstants::SetComponents(uint32_t reg, uint32_t component, const float* data, uint32_t count)
{
    if (!data || reg >= RegisterCount() || component > 3)
        return;
    const size_t first = static_cast<size_t>(reg) * 4 + component;
    count = static_cast<uint32_t>(std::min<size_t>(count, m_registers.size() - first));
    std::copy(data, data + count, m_registers.begin() + first);
    ++m_generation;
}

uint32_t cShaderConstants::SamplerStage(uint32_t sampler) const
{
    return sampler < m_samplerStages.size() ? m_samplerStages[sampler] : 0;
}

void cShaderConstants::SetSamplerStage(uint32_t sampler, uint32_t stage)
{
    if (sampler >= m_samplerStages.size() || m_samplerStages[sampler] == stage)
        return;
    m_samplerStages[sampler] = stage;
    ++m_generation;
}

std::shared_ptr<cShaderConstants> AcquireShaderConstants(const sShaderBlob& blob)
{
    if (auto storage = Registry().Find(blob.programId))
        return storage;
    auto storage = std::make_shared<cShaderConstants>(blob.constantRegisters, blob.samplers);
    if (blob.programId != 0)
        Registry().Add(blob.programId, storage);
    return storage;
}

std::shared_ptr<cShaderConstants> RegisterShaderConstants(sShaderBlob& blob)
{
    blob.programId = Registry().NewId();
    auto storage = std::make_shared<cShaderConstants>(blob.constantRegisters, blob.samplers);
    Registry().Add(blob.programId, storage);
    return storage;
}

} // namespace quorbel::d3d
