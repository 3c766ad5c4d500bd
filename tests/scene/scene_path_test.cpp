/*
 * Tests cScenePath. A path is a list of cubic Bezier segments, each holding start, end,
 * startControl and endControl in that order. GetPoint maps t in [0, 1] evenly across the segments
 * and clamps values outside it. AddPoint grows a smooth chain, AddSegment stores a segment as
 * given, and each path owns a target path of the same kind. The last test covers reference
 * counting through AddRef and Release.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene/scene_path.h"

using namespace quorbel;
using namespace quorbel::scene;

namespace {

void ExpectNear(const sVector3& expected, const sVector3& actual, f32 tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A straight segment from (a, 0, 0) to (a + 1, 0, 0) with its controls on thirds.
sPathSegment Straight(f32 a)
{
    // With its controls on thirds, the cubic gives exactly a + s for a local parameter s, so the x
    // values in the tests below are easy to predict.
    return {{a, 0, 0}, {a + 1, 0, 0}, {a + 1.0f / 3, 0, 0}, {a + 2.0f / 3, 0, 0}};
}

} // namespace

TEST(ScenePath, NewPathHasDefaultsAndAnEmptyTarget)
{
    cScenePath path;
    EXPECT_FLOAT_EQ(0.015f, path.GetSpeed());
    EXPECT_TRUE(path.GetName().empty());
    ASSERT_NE(nullptr, path.GetTargetPath());
    EXPECT_TRUE(path.GetTargetPath()->GetSegments().empty());
    EXPECT_EQ(nullptr, path.GetTargetPath()->GetTargetPath());
}

// With four segments, t is scaled by 4. For example, t = 0.3 gives 1.2: segment 1 at s 0.2, so x =
// 10 + 0.2 = 10.2. NaN, like a negative t, yields the start of the path.
TEST(ScenePath, GetPointSharesTEquallyAmongSegments)
{
    cScenePath path;
    for (int i = 0; i < 4; ++i)
        path.AddSegment(Straight(static_cast<f32>(i * 10)));

    // Straight segments with controls on thirds move linearly with s.
    const struct
    {
        f32 t;
        f32 x;
    } cases[] = {
        {0.0f, 0.0f},     // segment 0 at s 0
        {0.3f, 10.2f},    // segment 1 at s 0.2
        {0.5f, 20.0f},    // segment 2 at s 0
        {0.999f, 30.996f}, // near the end of the last one
        {1.0f, 31.0f},    // clamped to the end
        {7.0f, 31.0f},
        {-0.5f, 0.0f},    // clamped to the start
        {NAN, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        ExpectNear({c.x, 0, 0}, path.GetPoint(c.t));
    }
}

TEST(ScenePath, GetPointEvaluatesTheCubicBezier)
{
    cScenePath path;
    path.AddSegment({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}});
    ExpectNear({0, 0, 0}, path.GetPoint(0.0f));
    // B(0.5) = 0.125 P0 + 0.375 C1 + 0.375 C2 + 0.125 P3
    ExpectNear({2, 3, 0}, path.GetPoint(0.5f));
    ExpectNear({4, 0, 0}, path.GetPoint(0.99999f), 1e-3f);
}

TEST(ScenePath, PathWithoutSegmentsGivesTheOrigin)
{
    cScenePath path;
    ExpectNear({0, 0, 0}, path.GetPoint(0.5f));
    ExpectNear({0, 0, 0}, path.GetTargetPath()->GetPoint(1.0f));
}

TEST(ScenePath, AddPointBuildsASmoothChainThroughEveryPoint)
{
    cScenePath path;
    // The first point makes one segment that ends at it.
    const sPathSegment* first = path.AddPoint({0, 0, 0});
    ASSERT_EQ(1u, path.GetSegments().size());
    ExpectNear({0, 0, 0}, first->end);

    // The second point extends that same segment, at the same address. Its controls sit a quarter
    // of the way in from each end: 1 and 3 along a length of 4.
    EXPECT_EQ(first, path.AddPoint({4, 0, 0}));
    ASSERT_EQ(1u, path.GetSegments().size());
    ExpectNear({1, 0, 0}, first->startControl);
    ExpectNear({3, 0, 0}, first->endControl);

    const sPathSegment* second = path.AddPoint({4, 0, 4});
    ASSERT_EQ(2u, path.GetSegments().size());
    ExpectNear({0, 0, 0}, first->start);
    ExpectNear({4, 0, 0}, first->end);
    ExpectNear({4, 0, 0}, second->start);
    ExpectNear({4, 0, 4}, second->end);
    // The joint's two controls, (3.5,0,-0.5) and (4.5,0,0.5), mirror each other about (4,0,0), so
    // the chain has no kink there. The new segment's endControl again lies a quarter of its
    // length, 1, back from its end.
    ExpectNear({3.5f, 0, -0.5f}, first->endControl);
    ExpectNear({4.5f, 0, 0.5f}, second->startControl);
    ExpectNear({4, 0, 3}, second->endControl);
}

TEST(ScenePath, RepeatedPointLeavesNoNaN)
{
    cScenePath path;
    path.AddPoint({1, 2, 3});
    path.AddPoint({1, 2, 3});
    const sPathSegment* last = path.AddPoint({1, 2, 3});
    for (const auto& segment : path.GetSegments()) {
        // The 12 floats are the four vectors read in order from start.x, so every coordinate of
        // every segment is checked.
        const f32* v = &segment->start.x;
        for (int i = 0; i < 12; ++i)
            EXPECT_FALSE(std::isnan(v[i]));
    }
    // With zero-length steps, the controls collapse onto the repeated point rather than becoming
    // NaN.
    ExpectNear({1, 2, 3}, last->startControl);
    ExpectNear({1, 2, 3}, path.GetPoint(0.75f));
}

TEST(ScenePath, AddSegmentKeepsTheControlPoints)
{
    cScenePath path;
    const sPathSegment given{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    // Unlike AddPoint, AddSegment does not smooth anything: the second copy keeps its controls as
    // given.
    path.AddSegment(given);
    path.AddSegment(given);
    const sPathSegment& kept = *path.GetSegments()[1];
    EXPECT_EQ(given.start, kept.start);
    EXPECT_EQ(given.end, kept.end);
    EXPECT_EQ(given.startControl, kept.startControl);
    EXPECT_EQ(given.endControl, kept.endControl);
}

TEST(ScenePath, LastReleaseDeletesThePath)
{
    auto* path = new cScenePath();
    path->GetTargetPath()->AddPoint({1, 1, 1});
    // AddRef returns the path itself. The two Releases then balance the construction and this
    // AddRef, and the second one deletes the path along with its target path.
    EXPECT_EQ(path, path->AddRef());
    path->Release();
    path->Release(); // the sanitizer reports a leak if this did not delete
}
