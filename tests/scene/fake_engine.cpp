#include "fake_engine.h"

namespace scenetest {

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
