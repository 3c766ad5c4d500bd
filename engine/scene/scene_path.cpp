/*
 * Builds camera paths as chains of cubic Bezier segments and samples points along them. AddPoint
 * grows the chain one point at a time: it gives each new segment quarter-chord controls, then
 * moves the two controls at the joint onto one line. AddSegment appends a segment exactly as
 * given. GetPoint splits t evenly across the segments and passes the local parameter to Evaluate.
 */
#include "scene/scene_path.h"

#include <cmath>

namespace quorbel::scene {

namespace {

// True only when all four points coincide, which is the shape AddPoint gives the first point of an
// empty path.
bool IsDegenerate(const sPathSegment& segment)
{
    return segment.end == segment.start && segment.endControl == segment.startControl &&
           segment.startControl == segment.start;
}

// Control points a quarter of the chord in from each end. A segment of zero
// length keeps them on its ends.
void SetQuarterChordControls(sPathSegment& segment)
{
    sVector3 direction = segment.end - segment.start;
    const f32 length = direction.Length();
    direction.Normalize();
    segment.startControl = segment.start + direction * (length * 0.25f);
    segment.endControl = segment.end - direction * (length * 0.25f);
}

} // namespace

// The target is built through the tagged constructor, so it does not build a target of its own and
// its GetTargetPath returns null.
cScenePath::cScenePath() : m_target(new cScenePath(sTargetTag()))
{
}

cScenePath::cScenePath(sTargetTag)
{
}

cScenePath::~cScenePath()
{
    while (!m_segments.empty())
        m_segments.pop_back();
}

IScenePath* cScenePath::AddRef()
{
    ++m_references;
    return this;
}

void cScenePath::Release()
{
    if (--m_references == 0)
        delete this;
}

sPathSegment* cScenePath::AddSegment(const sPathSegment& segment)
{
    m_segments.push_back(std::make_unique<sPathSegment>(segment));
    return m_segments.back().get();
}

sPathSegment* cScenePath::AddPoint(const sVector3& point)
{
    if (m_segments.empty())
        return AddSegment({point, point, point, point});

    sPathSegment& last = *m_segments.back();
    // A second point stretches the lone single-point segment instead of appending one, so two
    // points make one segment.
    if (m_segments.size() == 1 && IsDegenerate(last)) {
        last.end = point;
        SetQuarterChordControls(last);
        return &last;
    }

    sPathSegment next;
    next.start = last.end;
    next.end = point;
    SetQuarterChordControls(next);

    // Put both control points next to the joint on one line through it.
    const sVector3 joint = last.end;
    // Example: last runs (0,0,0) to (4,0,0) with endControl (3,0,0), and next runs to (4,4,0) with
    // startControl (4,1,0). The gap (1,1,0) has half-length about 0.707, so the controls become
    // (3.5,-0.5,0) and (4.5,0.5,0).
    sVector3 direction = next.startControl - last.endControl;
    const f32 half = direction.Length() * 0.5f;
    direction.Normalize();
    last.endControl = joint - direction * half;
    next.startControl = joint + direction * half;
    return AddSegment(next);
}

sVector3 cScenePath::Evaluate(const sPathSegment& segment, f32 s)
{
    const f32 r = 1.0f - s;
    return segment.start * (r * r * r) + segment.startControl * (3.0f * s * r * r) +
           segment.endControl * (3.0f * s * s * r) + segment.end * (s * s * s);
}

sVector3 cScenePath::GetPoint(f32 t) const
{
    if (m_segments.empty())
        return {};
    // t outside [0, 1) (or NaN) is held on the path's ends.
    if (!(t > 0.0f))
        t = 0.0f;
    // With 4 segments, t = 0.6 gives x = 2.4, which is segment 2 at s = 0.4.
    const f32 count = static_cast<f32>(m_segments.size());
    const f32 x = count * t;
    if (x >= count)
        return m_segments.back()->end;
    const auto index = static_cast<std::size_t>(x);
    if (index >= m_segments.size())
        return m_segments.back()->end;
    return Evaluate(*m_segments[index], x - static_cast<f32>(index));
}

} // namespace quorbel::scene
