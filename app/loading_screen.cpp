/*
 * Draws one progress frame per callback while the scene loads: the splash centred on the screen,
 * then a row of kCells cells starting at its left edge, filled ones with the bar texture and the
 * rest with the unfilled one. The 2D projection and alpha blending it sets are undone before the
 * frame ends.
 */
#include "loading_screen.h"

#include <cmath>

#include "core/engine.h"
#include "video/renderer.h"
#include "video/texture.h"

using namespace quorbel;

namespace {

const sColor kWhite{u8{255}, u8{255}, u8{255}, u8{255}};

f32 ClampedFraction(f32 fraction)
{
    // Written as a negated test so that NaN, which fails every comparison, also maps to 0.
    if (!(fraction > 0.0f))
        return 0.0f;
    return fraction > 1.0f ? 1.0f : fraction;
}

} // namespace

cLoadingScreen::cLoadingScreen(IEngine* engine, video::IRenderer* renderer, video::ITexture2D* bar,
                               video::ITexture2D* splash, video::ITexture2D* unfilled)
    : m_engine(engine), m_renderer(renderer), m_bar(bar), m_splash(splash), m_unfilled(unfilled)
{
}

int cLoadingScreen::FilledCells(f32 fraction)
{
    // Counts the i in 0..50 not above fraction * 50, which is its floor plus one: 0.5 gives 25, so
    // 26 cells.
    const f32 filled = ClampedFraction(fraction) * static_cast<f32>(kCells - 1);
    int count = 0;
    for (int i = 0; static_cast<f32>(i) <= filled; ++i)
        ++count;
    return count;
}

void cLoadingScreen::DrawCell(int index, float left)
{
    // Cells sit 8 units apart from the splash's left edge, so the 51st, index 50, spans left + 400
    // to left + 408.
    const float x = left + kCellSize * static_cast<float>(index);
    const float rect[4] = {x, kBarY, x + kCellSize, kBarY + kCellSize};
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // No texture is passed here; OnProgress binds the bar or the unfilled texture before each run
    // of cells.
    m_renderer->RenderRect2D(nullptr, rect, uv, kWhite);
}

void cLoadingScreen::OnProgress(f32 fraction, const char*)
{
    if (!m_splash || !m_bar || !m_renderer || !m_engine)
        return;
    m_renderer->BeginFrame();
    m_renderer->SetProjection(0, 0, 0, 0.01, 1000.0, -1.0, -1.0);
    m_renderer->SetBlendMode(video::BLEND_SRC_ALPHA, video::BLEND_ONE_MINUS_SRC_ALPHA);

    const float splashWidth = static_cast<float>(m_splash->GetWidth());
    const float splashHeight = static_cast<float>(m_splash->GetHeight());
    // Centred and floored to whole units: a 512-wide splash on a 1024-wide screen starts at 256.
    const float left = std::floor((static_cast<float>(m_engine->GetWidth()) - splashWidth) * 0.5f);
    const float bottom = std::floor((static_cast<float>(m_engine->GetHeight()) - splashHeight) * 0.5f);
    const float splashRect[4] = {left, bottom, left + splashWidth, bottom + splashHeight};
    // Upright: v runs from 1 at the top edge of the picture to 0 at its bottom edge.
    const float splashUV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    m_renderer->RenderRect2D(m_splash, splashRect, splashUV, kWhite);

    const int filled = FilledCells(fraction);
    m_renderer->SetTexture(m_bar, 0);
    for (int i = 0; i < filled; ++i)
        DrawCell(i, left);
    m_renderer->SetTexture(m_unfilled, 0);
    // The unfilled cells are the rest, from the last down to index filled, so the two runs never
    // overlap.
    for (int i = kCells - 1; i >= filled; --i)
        DrawCell(i, left);

    m_renderer->SetTexture(nullptr, 0);
    m_renderer->SetBlendMode(video::BLEND_NONE, video::BLEND_NONE);
    // Mirrors the call at the start, with 1 as the first argument, before the frame is closed.
    m_renderer->SetProjection(1, 0, 0, 0.01, 1000.0, -1.0, -1.0);
    m_renderer->EndFrame();
}
