/*
 * Keeps the float constant registers of one shader stage, stamping each register with the
 * generation of its last write so an uploader can find the dirty range since its own last upload.
 * It also keeps the sampler-to-texture-stage table of each compiled program, shared through a
 * process-wide registry keyed by program id. The registry holds only weak pointers, so an entry
 * lives exactly as long as some owner holds its shared_ptr, and expired entries are purged on
 * every Find and Add. RegisterShaderSamplers gives a blob a new id at compile time, and
 * AcquireShaderSamplers later returns that same object for the id.
 */
#include "shader_constants.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace quorbel::d3d {
namespace {

// Program id -> samplers, for as long as a constant table or shader holds them.
class cSamplerRegistry
{
public:
    // Purging first means an expired entry is erased instead of left behind; lock() on a
    // still-present entry yields the shared object.
    std::shared_ptr<cShaderSamplers> Find(uint64_t programId)
    {
        Purge();
        auto found = m_entries.find(programId);
        return found == m_entries.end() ? nullptr : found->second.lock();
    }
    void Add(uint64_t programId, const std::shared_ptr<cShaderSamplers>& samplers)
    {
        Purge();
        m_entries[programId] = samplers;
    }
    // Pre-increment makes the first id 1, so 0 never names a registered program.
    uint64_t NewId() { return ++m_lastId; }

private:
    void Purge()
    {
        std::erase_if(m_entries, [](const auto& entry) { return entry.second.expired(); });
    }

    std::unordered_map<uint64_t, std::weak_ptr<cShaderSamplers>> m_entries;
    uint64_t m_lastId = 0;
};

// Function-local static, constructed on first call and shared by every caller.
cSamplerRegistry& Registry()
{
    static cSamplerRegistry registry;
    return registry;
}

} // namespace

// Each register gets 4 floats. Stamps start at 0 while the generation starts at 1, so
// ChangedSince(0, ...) reports only registers written at least once.
cConstantRegisters::cConstantRegisters(uint32_t count) : m_values(static_cast<size_t>(count) * 4, 0.0f), m_stamps(count, 0)
{
}

bool cConstantRegisters::Set(uint32_t start, const float* data, uint32_t count)
{
    // Comparing count with Count() - start avoids overflowing start + count. With 256 registers,
    // start 250 and count 10, 10 > 6 fails; start 256 with count 0 passes.
    if (!data || start > Count() || count > Count() - start)
        return false;
    if (count == 0)
        return true;
    std::memcpy(&m_values[static_cast<size_t>(start) * 4], data, static_cast<size_t>(count) * 4 * sizeof(float));
    // Bumping before stamping gives the written registers a value above any generation a reader
    // saw earlier.
    ++m_generation;
    std::fill(m_stamps.begin() + start, m_stamps.begin() + start + count, m_generation);
    return true;
}

bool cConstantRegisters::Get(uint32_t start, float* data, uint32_t count) const
{
    if (!data || start > Count() || count > Count() - start)
        return false;
    if (count > 0)
        std::memcpy(data, &m_values[static_cast<size_t>(start) * 4], static_cast<size_t>(count) * 4 * sizeof(float));
    return true;
}

// Scans forward for the first register stamped after `since`, then back from `limit` for the last.
// Unchanged registers in between are included. For stamps [0,5,2,7,0], since 3 and limit 5, the
// result is first 1 and end 4.
void cConstantRegisters::ChangedSince(uint64_t since, uint32_t limit, uint32_t& first, uint32_t& end) const
{
    first = end = 0;
    limit = std::min(limit, Count());
    uint32_t i = 0;
    while (i < limit && m_stamps[i] <= since)
        ++i;
    // No register changed: first and end stay 0.
    if (i == limit)
        return;
    first = i;
    end = limit;
    while (end > first && m_stamps[end - 1] <= since)
        --end;
}

cShaderSamplers::cShaderSamplers(const std::vector<sShaderSampler>& samplers)
{
    for (const auto& sampler : samplers)
        m_stages.push_back(sampler.stage);
}

// An out-of-range sampler reads as stage 0.
uint32_t cShaderSamplers::Stage(uint32_t sampler) const
{
    return sampler < m_stages.size() ? m_stages[sampler] : 0;
}

void cShaderSamplers::SetStage(uint32_t sampler, uint32_t stage)
{
    // Setting the same stage again leaves the generation alone, so consumers do not re-apply an
    // unchanged table.
    if (sampler >= m_stages.size() || m_stages[sampler] == stage)
        return;
    m_stages[sampler] = stage;
    ++m_generation;
}

std::shared_ptr<cShaderSamplers> AcquireShaderSamplers(const sShaderBlob& blob)
{
    if (auto samplers = Registry().Find(blob.programId))
        return samplers;
    auto samplers = std::make_shared<cShaderSamplers>(blob.samplers);
    // Id 0 marks a blob never registered, so its samplers stay private to this caller. A nonzero
    // id whose owners are gone is registered again here.
    if (blob.programId != 0)
        Registry().Add(blob.programId, samplers);
    return samplers;
}

std::shared_ptr<cShaderSamplers> RegisterShaderSamplers(sShaderBlob& blob)
{
    blob.programId = Registry().NewId();
    auto samplers = std::make_shared<cShaderSamplers>(blob.samplers);
    Registry().Add(blob.programId, samplers);
    return samplers;
}

} // namespace quorbel::d3d
