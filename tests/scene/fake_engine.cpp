#include "fake_engine.h"

#include <algorithm>

#include "core/exception.h"

namespace scenetest {

sound::ISoundSource* cRecordingSoundEngine::CreateSoundSource(const char* fileName, u32)
{
    const std::string file = fileName ? fileName : "";
    if (std::find(missingFiles.begin(), missingFiles.end(), file) != missingFiles.end())
        ThrowException("cRecordingSoundEngine::CreateSoundSource : file '%s' not found", file.c_str());
    for (const auto& source : sources) {
        if (source->GetFileName() == file && source->references > 0) {
            source->AddRef();
            return source.get();
        }
    }
    sources.push_back(std::make_unique<cRecordingSoundSource>(file));
    return sources.back().get();
}

cFakeEngine::cFakeEngine() : m_previous(g_pEngine)
{
    g_pEngine = this;
}

cFakeEngine::~cFakeEngine()
{
    if (g_pEngine == this)
        g_pEngine = m_previous;
}

f32 cFakeEngine::NextFraction()
{
    if (randomFractions.empty())
        return 0.5f;
    const f32 fraction = randomFractions[m_nextFraction % randomFractions.size()];
    ++m_nextFraction;
    return fraction;
}

int cFakeEngine::RandomInt(int min, int max)
{
    if (max <= min)
        return min;
    return min + static_cast<int>(NextFraction() * static_cast<f32>(max - min));
}

f32 cFakeEngine::RandomFloat(f32 min, f32 max)
{
    return min + NextFraction() * (max - min);
}

sVector2 cFakeEngine::RandomVector2(const sVector2& min, const sVector2& max)
{
    const f32 x = RandomFloat(min.x, max.x);
    return {x, RandomFloat(min.y, max.y)};
}

} // namespace scenetest
