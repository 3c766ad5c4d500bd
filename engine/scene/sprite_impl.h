#pragma once

#include <vector>

#include "core/color.h"
#include "scene/sprite.h"

namespace quorbel::scene {

struct sSpriteAnimation
{
    u32 frameCount = 0;
    u32 framesPerSecond = 0;
    // Row of the frame grid where the animation starts.
    u32 firstRow = 0;
    bool looped = false;
};

// A textured screen quad, optionally showing one frame of an animation laid
// out row by row in a grid of frames over its texture.
class cSprite : public ISprite
{
public:
    // Takes over one reference of the texture; the frame size starts as the
    // texture's size.
    cSprite(video::ITexture2D* texture, f32 width, f32 height);
    ~cSprite() override;
    cSprite(const cSprite&) = delete;
    cSprite& operator=(const cSprite&) = delete;

    void Render(f32 x, f32 y, f32 angle, f32 scaleX, f32 scaleY) override;
    sColor GetColor() const override { return m_color; }
    void SetColorRGBA(f32 red, f32 green, f32 blue, f32 alpha) override;
    void SetColor(const sColor& color) override { m_color = color; }
    const sSpriteOrigin& GetOrigin() const override { return m_origin; }
    void SetOrigin(u32 mode, f32 x, f32 y) override;
    void SetOriginVec(u32 mode, const sVector2& origin) override;
    f32 GetWidth() const override { return m_width; }
    void SetWidth(f32 width) override { m_width = width; }
    f32 GetHeight() const override { return m_height; }
    void SetHeight(f32 height) override { m_height = height; }
    u32 GetSourceBlend() const override { return m_sourceBlend; }
    u32 GetDestBlend() const override { return m_destBlend; }
    void SetBlendMode(u32 source, u32 destination) override;
    void Release() override;
    video::ITexture2D* GetTexture() override { return m_texture; }
    void PlayAnimation(s32 animation, s32 startFrame) override;
    void PauseAnimation() override { m_state = SPRITE_PAUSED; }
    void StopAnimation() override;
    // Sizes of 0 or less are ignored.
    void SetFrameSize(s32 width, s32 height) override;
    sVector2 GetFrameSize() const override { return {m_frameWidth, m_frameHeight}; }
    bool CreateAnimations(u32 count) override;
    u32 GetAnimationCount() const override { return static_cast<u32>(m_animations.size()); }
    // Indices at or above the count are ignored (getters give 0).
    void SetAnimationFrameCount(u32 index, u32 frames) override;
    u32 GetAnimationFrameCount(u32 index) const override;
    void SetAnimationSpeed(u32 index, u32 framesPerSecond) override;
    u32 GetAnimationSpeed(u32 index) const override;
    void SetAnimationLooped(u32 index, bool looped) override;
    bool IsAnimationLooped(u32 index) const override;
    u32 GetAnimationState() const override { return m_state; }
    u32 GetCurrentAnimation() const override { return m_animation; }
    u32 GetCurrentFrame() const override { return m_frame; }

    u32 GetColumns() const { return m_columns; }
    u32 GetRows() const { return m_rows; }
    u32 GetFirstRow(u32 index) const { return index < m_animations.size() ? m_animations[index].firstRow : 0; }

private:
    void StepFrame();
    void UpdateFirstRows(u32 from);
    // Texture coordinates of the current frame: left, lower, right, upper.
    void FrameCoordinates(f32 uv[4]) const;

    sSpriteOrigin m_origin;
    f32 m_width;
    f32 m_height;
    f32 m_frameWidth = 1.0f;
    f32 m_frameHeight = 1.0f;
    sColor m_color{u8{255}, u8{255}, u8{255}, u8{255}};
    video::ITexture2D* m_texture;
    u32 m_sourceBlend = 0;
    u32 m_destBlend = 0;
    u32 m_animation = 0;
    u32 m_frame = ~0u;
    u32 m_state = SPRITE_STOPPED;
    f32 m_lastStep = 0.0f;
    u32 m_columns = 1;
    u32 m_rows = 1;
    std::vector<sSpriteAnimation> m_animations;
};

} // namespace quorbel::scene
