/*
 * Declares scene-wide fog, ambient sound and ambient colour settings as an interface and one
 * implementation that keeps them in plain fields. Setters overwrite and getters return the stored
 * values, except the five sky-face setters, which discard their argument, and their getters, which
 * return an empty string.
 */
#pragma once

#include <string>

#include "core/color.h"
#include "core/types.h"

namespace quorbel::scene {

class IResourceManager;

// Starting value of both the fog colour and the ambient colour of a new cEnvironment.
constexpr sColor kOpaqueWhite{u8{255}, u8{255}, u8{255}, u8{255}};

// Scene-wide settings that are not entities: fog, ambient sound and colour.
class IEnvironment
{
public:
    virtual ~IEnvironment() = default;

    // Fog off, density 0, fog colour black; the ambient sound and colour stay.
    virtual void Reset() = 0;
    virtual void SetFogDensity(f32 density) = 0;
    virtual void SetFogColor(const sColor& color) = 0;
    virtual void EnableFog(bool enable) = 0;
    // The sky's faces belong to the sky entity: these keep nothing.
    virtual void SetSkyLeft(const std::string& file) = 0;
    virtual void SetSkyRight(const std::string& file) = 0;
    virtual void SetSkyFront(const std::string& file) = 0;
    virtual void SetSkyBack(const std::string& file) = 0;
    virtual void SetSkyTop(const std::string& file) = 0;
    virtual void SetAmbientSound(const std::string& file) = 0;
    virtual void SetAmbientColor(const sColor& color) = 0;
    virtual f32 GetFogDensity() const = 0;
    // Returns a copy, so callers cannot change the stored fog colour through it.
    virtual sColor GetFogColor() const = 0;
    virtual bool IsFogEnabled() const = 0;
    // Each returns an empty string.
    virtual const std::string& GetSkyLeft() const = 0;
    virtual const std::string& GetSkyRight() const = 0;
    virtual const std::string& GetSkyFront() const = 0;
    virtual const std::string& GetSkyBack() const = 0;
    virtual const std::string& GetSkyTop() const = 0;
    virtual const std::string& GetAmbientSound() const = 0;
    virtual sColor GetAmbientColor() const = 0;
};

class cEnvironment : public IEnvironment
{
public:
    // Owner defaults to null; fog starts off at density 0, and both colours start opaque white.
    explicit cEnvironment(IResourceManager* owner = nullptr) : m_owner(owner) {}

    void Reset() override;
    void SetFogDensity(f32 density) override { m_fogDensity = density; }
    void SetFogColor(const sColor& color) override { m_fogColor = color; }
    void EnableFog(bool enable) override { m_fogEnabled = enable; }
    // The sky file names are dropped, so GetSkyLeft to GetSkyTop still return an empty string
    // afterwards.
    void SetSkyLeft(const std::string&) override {}
    void SetSkyRight(const std::string&) override {}
    void SetSkyFront(const std::string&) override {}
    void SetSkyBack(const std::string&) override {}
    void SetSkyTop(const std::string&) override {}
    // The file name is stored as given; nothing here loads or checks it.
    void SetAmbientSound(const std::string& file) override { m_ambientSound = file; }
    void SetAmbientColor(const sColor& color) override { m_ambientColor = color; }
    f32 GetFogDensity() const override { return m_fogDensity; }
    sColor GetFogColor() const override { return m_fogColor; }
    bool IsFogEnabled() const override { return m_fogEnabled; }
    const std::string& GetSkyLeft() const override;
    const std::string& GetSkyRight() const override;
    const std::string& GetSkyFront() const override;
    const std::string& GetSkyBack() const override;
    const std::string& GetSkyTop() const override;
    const std::string& GetAmbientSound() const override { return m_ambientSound; }
    sColor GetAmbientColor() const override { return m_ambientColor; }

private:
    IResourceManager* m_owner;
    std::string m_ambientSound;
    // Stored as given, with no range check.
    f32 m_fogDensity = 0.0f;
    sColor m_fogColor{kOpaqueWhite};
    // Fog state is just these three fields; EnableFog flips the flag without touching density or
    // colour.
    bool m_fogEnabled = false;
    sColor m_ambientColor{kOpaqueWhite};
};

} // namespace quorbel::scene
