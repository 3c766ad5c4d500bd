#pragma once

#include "core/math.h"
#include "core/types.h"
#include "scene/video_types.h"

namespace quorbel::scene {

// Where particles are emitted: type 0 point, 1 box, 2 sphere; values 0 to 5
// the box minimum and maximum (relative to the emitter), 9 the sphere radius.
struct sEmitterShape
{
    u32 type = 0;
    f32 values[10] = {};
};

// Billboards emitted around a position, fading from start to end values.
class IParticleSystem
{
public:
    virtual ~IParticleSystem() = default;

    // Returns the new count; deletes the system at 0.
    virtual u32 Release() = 0;
    virtual IParticleSystem* AddRef() = 0;
    virtual bool CreateParticles(u32 count) = 0;
    virtual void DestroyParticles() = 0;
    virtual void SetEmitterShape(const sEmitterShape& shape) = 0;
    virtual void SetBlendMode(u32 source, u32 destination) = 0;
    // Does nothing.
    virtual void SetReserved(f32 value) = 0;
    virtual void SetEmissionRate(f32 rate) = 0;
    virtual bool SetTexture(const char* file) = 0;
    virtual const sEmitterShape& GetEmitterShape() const = 0;
    virtual u32 GetSourceBlend() const = 0;
    virtual u32 GetDestBlend() const = 0;
    // Always 0.
    virtual f32 GetReserved() const = 0;
    virtual f32 GetEmissionRate() const = 0;
    virtual video::ITexture2D* GetTexture() = 0;
    // dt -1 takes the engine's frame time.
    virtual void Update(f32 dt) = 0;
    virtual void Render(const sVector3& position) = 0;
};

// Defined with the particle system class; throws cException on failure.
IParticleSystem* NewParticleSystem();

} // namespace quorbel::scene
