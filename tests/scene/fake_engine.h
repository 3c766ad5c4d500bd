#pragma once

#include "core/engine.h"
#include "support/fake_engine.h"
#include "support/fake_sound.h"

// An engine with a settable clock, window size and random numbers that
// installs itself as the engine's global for its lifetime.
namespace scenetest {

using namespace quorbel;

using quorbeltest::cFakeSoundEngine;
using quorbeltest::cFakeSoundSource;

class cFakeEngine : public quorbeltest::cFakeEngine
{
public:
    cFakeEngine();
    ~cFakeEngine() override;
    cFakeEngine(const cFakeEngine&) = delete;
    cFakeEngine& operator=(const cFakeEngine&) = delete;

    video::IRenderer* GetRenderer() override { return g_pRenderer; }
    IFileSystem* GetFileSystem() override { return g_pFileSystem; }

private:
    IEngine* m_previous;
};

} // namespace scenetest
