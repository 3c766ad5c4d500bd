#pragma once

#include "core/types.h"
#include "scene/progress_callback.h"

namespace quorbel {
class IEngine;
namespace video { class IRenderer; class ITexture2D; }
} // namespace quorbel

// Draws the splash picture and a bar of cells while the scene loads. Owns
// none of what it is given.
class cLoadingScreen : public quorbel::IProgressCallback
{
public:
    static constexpr int kCells = 51;
    static constexpr float kCellSize = 8.0f;
    static constexpr float kBarY = 10.0f;

    cLoadingScreen(quorbel::IEngine* engine, quorbel::video::IRenderer* renderer, quorbel::video::ITexture2D* bar,
                   quorbel::video::ITexture2D* splash, quorbel::video::ITexture2D* unfilled);

    // One whole frame; nothing without the splash and the bar textures. The
    // message is not shown.
    void OnProgress(quorbel::f32 fraction, const char* message) override;

    // Filled cells for a fraction (clamped to 0..1): 1 at 0, 51 at 1.
    static int FilledCells(quorbel::f32 fraction);

private:
    void DrawCell(int index, float left);

    quorbel::IEngine* m_engine;
    quorbel::video::IRenderer* m_renderer;
    quorbel::video::ITexture2D* m_bar;
    quorbel::video::ITexture2D* m_splash;
    quorbel::video::ITexture2D* m_unfilled;
};
