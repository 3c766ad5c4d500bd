#pragma once

#include <string>

#include "core/color.h"
#include "core/math.h"
#include "core/types.h"
#include "scene/video_types.h"

namespace quorbel::scene {

// Rotation origin: mode 0 an offset from the draw position, else a screen point.
struct sSpriteOrigin
{
    u32 mode = 0;
    f32 x = 0.0f;
    f32 y = 0.0f;
};

// Animation states.
enum eSpriteState : u32
{
    SPRITE_PLAYING = 0,
    SPRITE_PAUSED = 1,
    SPRITE_STOPPED = 2,
};

// A textured screen quad, optionally animated from a frame grid.
class ISprite
{
public:
    virtual ~ISprite() = default;

    virtual void Render(f32 x, f32 y, f32 angle, f32 scaleX, f32 scaleY) = 0;
    virtual sColor GetColor() const = 0;
    virtual void SetColorRGBA(f32 red, f32 green, f32 blue, f32 alpha) = 0;
    virtual void SetColor(const sColor& color) = 0;
    virtual const sSpriteOrigin& GetOrigin() const = 0;
    virtual void SetOrigin(u32 mode, f32 x, f32 y) = 0;
    virtual void SetOriginVec(u32 mode, const sVector2& origin) = 0;
    virtual f32 GetWidth() const = 0;
    virtual void SetWidth(f32 width) = 0;
    virtual f32 GetHeight() const = 0;
    virtual void SetHeight(f32 height) = 0;
    virtual u32 GetSourceBlend() const = 0;
    virtual u32 GetDestBlend() const = 0;
    virtual void SetBlendMode(u32 source, u32 destination) = 0;
    // Deletes the sprite.
    virtual void Release() = 0;
    virtual video::ITexture2D* GetTexture() = 0;
    virtual void PlayAnimation(s32 animation, s32 startFrame) = 0;
    virtual void PauseAnimation() = 0;
    virtual void StopAnimation() = 0;
    virtual void SetFrameSize(s32 width, s32 height) = 0;
    virtual sVector2 GetFrameSize() const = 0;
    virtual bool CreateAnimations(u32 count) = 0;
    virtual u32 GetAnimationCount() const = 0;
    virtual void SetAnimationFrameCount(u32 index, u32 frames) = 0;
    virtual u32 GetAnimationFrameCount(u32 index) const = 0;
    virtual void SetAnimationSpeed(u32 index, u32 framesPerSecond) = 0;
    virtual u32 GetAnimationSpeed(u32 index) const = 0;
    virtual void SetAnimationLooped(u32 index, bool looped) = 0;
    virtual bool IsAnimationLooped(u32 index) const = 0;
    virtual u32 GetAnimationState() const = 0;
    virtual u32 GetCurrentAnimation() const = 0;
    virtual u32 GetCurrentFrame() const = 0;
};

// A sprite showing the texture of that file (obtained from the renderer by
// name). Defined with the sprite class; throws cException on failure.
ISprite* NewSprite(const std::string& textureFile, f32 width, f32 height);

} // namespace quorbel::scene
