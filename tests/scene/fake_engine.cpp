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

// A Direct3D 9 window of 1024 x 768 at 60 frames a second; random numbers
// fall in the middle of their range unless the test lists fractions.
cFakeEngine::cFakeEngine() : m_previous(g_pEngine)
{
    width = 1024;
    height = 768;
    frameTime = 0.02f;
    fps = 60.0f;
    gammaAux = 1.0f;
    rendererSupported = true;
    rendererId = RENDERER_DIRECT3D9;
    version = "test";
    emptyFraction = 0.5f;
    rect[2] = 1024;
    rect[3] = 768;
    g_pEngine = this;
}

cFakeEngine::~cFakeEngine()
{
    if (g_pEngine == this)
        g_pEngine = m_previous;
}

} // namespace scenetest
