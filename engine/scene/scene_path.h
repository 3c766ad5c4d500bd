#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/math.h"
#include "core/types.h"

namespace quorbel::scene {

// One cubic Bezier segment: start, end, the start's control point and the
// end's control point (12 floats in this order).
struct sPathSegment
{
    sVector3 start;
    sVector3 end;
    sVector3 startControl;
    sVector3 endControl;
};

using tPathSegments = std::vector<std::unique_ptr<sPathSegment>>;

// A named, reference-counted chain of Bezier segments with a camera speed.
// An ordinary path owns a target path (the point the camera looks at).
class IScenePath
{
public:
    virtual ~IScenePath() = default;

    virtual IScenePath* AddRef() = 0;
    // Deletes the path (and its target path) with the last reference.
    virtual void Release() = 0;
    // Extends the curve through the point, smoothing the joint.
    virtual sPathSegment* AddPoint(const sVector3& point) = 0;
    // Appends a copy as given.
    virtual sPathSegment* AddSegment(const sPathSegment& segment) = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual void SetSpeed(f32 speed) = 0;
    // The point at t of the whole path; every segment gets an equal share of t.
    virtual sVector3 GetPoint(f32 t) const = 0;
    virtual const tPathSegments& GetSegments() const = 0;
    virtual const std::string& GetName() const = 0;
    // Null for a target path.
    virtual IScenePath* GetTargetPath() = 0;
    virtual f32 GetSpeed() const = 0;
};

class cScenePath : public IScenePath
{
public:
    static constexpr f32 kDefaultSpeed = 0.015f;

    cScenePath();
    ~cScenePath() override;
    cScenePath(const cScenePath&) = delete;
    cScenePath& operator=(const cScenePath&) = delete;

    IScenePath* AddRef() override;
    void Release() override;
    sPathSegment* AddPoint(const sVector3& point) override;
    sPathSegment* AddSegment(const sPathSegment& segment) override;
    void SetName(const std::string& name) override { m_name = name; }
    void SetSpeed(f32 speed) override { m_speed = speed; }
    sVector3 GetPoint(f32 t) const override;
    const tPathSegments& GetSegments() const override { return m_segments; }
    const std::string& GetName() const override { return m_name; }
    IScenePath* GetTargetPath() override { return m_target.get(); }
    f32 GetSpeed() const override { return m_speed; }

    // Point of one segment at s in [0, 1].
    static sVector3 Evaluate(const sPathSegment& segment, f32 s);

private:
    struct sTargetTag
    {
    };
    explicit cScenePath(sTargetTag);

    u32 m_references = 1;
    std::string m_name;
    tPathSegments m_segments;
    std::unique_ptr<cScenePath> m_target;
    f32 m_speed = kDefaultSpeed;
};

} // namespace quorbel::scene
