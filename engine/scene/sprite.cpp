/*
 * Draws a textured 2D quad centred on a screen position, rotated about a chosen origin and
 * optionally showing one animation frame. Animations sit one after another in a grid of
 * frame-sized cells over the texture. SetFrameSize fixes the column and row counts, and each
 * animation's first row follows from the frame counts before it. Render advances a playing
 * animation at most one frame per call, then turns the current frame into texture coordinates. The
 * sprite holds one texture reference and releases it when deleted.
 */
#include "scene/sprite_impl.h"

#include <cmath>
#include <numbers>

#include "core/engine.h"
#include "core/exception.h"
#include "video/renderer.h"
#include "video/texture.h"

namespace quorbel::scene {

namespace {

// Means no frame shown yet: StepFrame advances it to 0, and FrameCoordinates draws it as frame 0.
constexpr u32 kNoFrame = ~0u;

// Rotation about z by the angle in degrees (row vectors on the left).
sMatrix4 RotationZ(f32 degrees)
{
    const f32 radians = degrees * std::numbers::pi_v<f32> / 180.0f;
    sMatrix4 m = sMatrix4::Identity();
    m.m[0] = std::cos(radians);
    m.m[1] = std::sin(radians);
    m.m[4] = -std::sin(radians);
    m.m[5] = std::cos(radians);
    return m;
}

// Counts the whole frames that fit across the texture, at least 1 so FrameCoordinates never
// divides by zero: a 256-texel texture with 64-texel frames gives 4, a 32-texel one gives 0 and so
// 1.
u32 CellsAcross(u32 textureSize, f32 frameSize)
{
    const u32 cells = static_cast<u32>(static_cast<f32>(textureSize) / frameSize);
    return cells > 0 ? cells : 1;
}

} // namespace

// Without a texture, both sizes count as 1, which gives a single 1x1 frame cell.
cSprite::cSprite(video::ITexture2D* texture, f32 width, f32 height) : m_width(width), m_height(height), m_texture(texture)
{
    const s32 textureWidth = texture ? static_cast<s32>(texture->GetWidth()) : 1;
    const s32 textureHeight = texture ? static_cast<s32>(texture->GetHeight()) : 1;
    SetFrameSize(textureWidth, textureHeight);
}

cSprite::~cSprite()
{
    if (m_texture)
        m_texture->Release();
}

void cSprite::Release()
{
    delete this;
}

void cSprite::SetColorRGBA(f32 red, f32 green, f32 blue, f32 alpha)
{
    m_color = sColor(red, green, blue, alpha);
}

void cSprite::SetOrigin(u32 mode, f32 x, f32 y)
{
    m_origin = {mode, x, y};
}

void cSprite::SetOriginVec(u32 mode, const sVector2& origin)
{
    SetOrigin(mode, origin.x, origin.y);
}

void cSprite::SetBlendMode(u32 source, u32 destination)
{
    m_sourceBlend = source;
    m_destBlend = destination;
}

void cSprite::PlayAnimation(s32 animation, s32 startFrame)
{
    m_state = SPRITE_PLAYING;
    // An animation index out of range keeps the current animation and frame.
    if (animation >= 0 && static_cast<u32>(animation) < m_animations.size()) {
        m_animation = static_cast<u32>(animation);
        m_frame = 0;
    }
    // One is subtracted so the next StepFrame lands on the requested frame; a start of 0 wraps to
    // kNoFrame, which StepFrame turns into 0.
    if (startFrame >= 0)
        m_frame = static_cast<u32>(startFrame) - 1;
}

void cSprite::StopAnimation()
{
    // Only a playing animation rewinds; stopping a paused one keeps its frame on screen.
    if (m_state == SPRITE_PLAYING)
        m_frame = 0;
    m_state = SPRITE_STOPPED;
}

void cSprite::SetFrameSize(s32 width, s32 height)
{
    if (width <= 0 || height <= 0)
        return;
    m_frameWidth = static_cast<f32>(width);
    m_frameHeight = static_cast<f32>(height);
    m_columns = CellsAcross(m_texture ? m_texture->GetWidth() : 1, m_frameWidth);
    m_rows = CellsAcross(m_texture ? m_texture->GetHeight() : 1, m_frameHeight);
    // The column count changes with the frame size, so every animation's first row is recomputed
    // from the start.
    UpdateFirstRows(0);
}

bool cSprite::CreateAnimations(u32 count)
{
    // Every animation is replaced by one with zero frames and zero speed, so first rows need no
    // update; a current index past the new count falls back to 0.
    m_animations.assign(count, sSpriteAnimation{});
    if (m_animation >= count)
        m_animation = 0;
    return true;
}

void cSprite::UpdateFirstRows(u32 from)
{
    for (std::size_t k = from; k + 1 < m_animations.size(); ++k) {
        // Each animation takes whole rows, rounded up: with 4 columns, an animation of 6 frames
        // fills 2 rows, so the next one starts 2 rows lower. Only animations after the changed
        // index move.
        const u32 rows = (m_animations[k].frameCount + m_columns - 1) / m_columns;
        m_animations[k + 1].firstRow = m_animations[k].firstRow + rows;
    }
}

void cSprite::SetAnimationFrameCount(u32 index, u32 frames)
{
    if (index >= m_animations.size())
        return;
    m_animations[index].frameCount = frames;
    UpdateFirstRows(index);
}

u32 cSprite::GetAnimationFrameCount(u32 index) const
{
    return index < m_animations.size() ? m_animations[index].frameCount : 0;
}

void cSprite::SetAnimationSpeed(u32 index, u32 framesPerSecond)
{
    if (index < m_animations.size())
        m_animations[index].framesPerSecond = framesPerSecond;
}

u32 cSprite::GetAnimationSpeed(u32 index) const
{
    return index < m_animations.size() ? m_animations[index].framesPerSecond : 0;
}

void cSprite::SetAnimationLooped(u32 index, bool looped)
{
    if (index < m_animations.size())
        m_animations[index].looped = looped;
}

bool cSprite::IsAnimationLooped(u32 index) const
{
    return index < m_animations.size() && m_animations[index].looped;
}

void cSprite::StepFrame()
{
    // Render calls this only when animations exist, and CreateAnimations and PlayAnimation keep
    // m_animation in range.
    const sSpriteAnimation& animation = m_animations[m_animation];
    if (!g_pEngine || animation.framesPerSecond == 0)
        return;
    // Engine time is scaled by 0.001. At 10 frames per second, a step needs more than 0.1 since
    // the last one, and one call advances one frame however long has passed.
    const f32 now = g_pEngine->GetTime() * 0.001f;
    if (now - m_lastStep <= 1.0f / static_cast<f32>(animation.framesPerSecond))
        return;
    m_frame = m_frame == kNoFrame ? 0 : m_frame + 1;
    // Past the end, a looped animation wraps to 0; otherwise it holds its last frame and stops.
    if (m_frame >= animation.frameCount) {
        if (animation.looped) {
            m_frame = 0;
        } else {
            m_frame = animation.frameCount > 0 ? animation.frameCount - 1 : 0;
            m_state = SPRITE_STOPPED;
        }
    }
    m_lastStep = now;
}

void cSprite::FrameCoordinates(f32 uv[4]) const
{
    const u32 frame = m_frame == kNoFrame ? 0 : m_frame;
    const f32 columns = static_cast<f32>(m_columns);
    const f32 rows = static_cast<f32>(m_rows);
    const u32 firstRow = m_animations[m_animation].firstRow;
    uv[0] = static_cast<f32>(frame % m_columns) / columns;
    uv[2] = uv[0] + 1.0f / columns;
    // Rows count down from the top, so v is flipped: with 4 columns, 4 rows, first row 2 and frame
    // 5, u runs 0.25 to 0.5 and v runs 0 to 0.25.
    uv[1] = 1.0f - (1.0f / rows) * static_cast<f32>(1 + firstRow + frame / m_columns);
    uv[3] = uv[1] + 1.0f / rows;
}

void cSprite::Render(f32 x, f32 y, f32 angle, f32 scaleX, f32 scaleY)
{
    video::IRenderer* renderer = g_pRenderer;
    if (!renderer)
        return;
    const f32 halfWidth = scaleX * m_width * 0.5f;
    const f32 halfHeight = scaleY * m_height * 0.5f;
    const f32 rect[4] = {x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
    const sVector3 centre = m_origin.mode == 0 ? sVector3{x + m_origin.x, y + m_origin.y, 0.0f}
                                               : sVector3{m_origin.x, m_origin.y, 0.0f};

    renderer->PushTransform(video::MATRIX_WORLD);
    renderer->SetBlendMode(static_cast<video::eBlendFactor>(m_sourceBlend),
                           static_cast<video::eBlendFactor>(m_destBlend));
    // Rotates about the centre: move it to the origin, rotate, move back.
    const sMatrix4 world = sMatrix4::Translation(-centre) * RotationZ(angle) * sMatrix4::Translation(centre);
    renderer->SetTransform(video::MATRIX_WORLD, world, true);
    f32 uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // Without animations the whole texture is shown; frames advance only while rendering.
    if (!m_animations.empty()) {
        if (m_state == SPRITE_PLAYING)
            StepFrame();
        FrameCoordinates(uv);
    }
    renderer->RenderRect2D(m_texture, rect, uv, m_color);
    renderer->SetBlendMode(video::BLEND_NONE, video::BLEND_NONE);
    // Blending and the world transform are restored so later draws start unchanged.
    renderer->PopTransform(video::MATRIX_WORLD);
}

ISprite* NewSprite(const std::string& textureFile, f32 width, f32 height)
{
    // A missing renderer or a failed load throws; otherwise the sprite takes over the texture
    // reference.
    video::ITexture2D* texture = g_pRenderer ? g_pRenderer->CreateTexture(textureFile) : nullptr;
    if (!texture)
        ThrowException("cSprite : failed to load texture '%s'", textureFile.c_str());
    return new cSprite(texture, width, height);
}

} // namespace quorbel::scene
