// Scenes saved with SaveScene and loaded back with LoadScene: what was saved
// comes back as it was, and what the file cannot carry is refused at save.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "scene/environment.h"
#include "scene/scene_manager.h"
#include "scene/scene_path.h"
#include "scene/water.h"
#include "scene_fakes.h"
#include "scene_files.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;

namespace {

class SceneRoundTrip : public testing::Test
{
protected:
    void SetUp() override
    {
        g_record.Reset();
        m_files.MakeFolder("saved");
    }

    // The scene is saved to "saved/" and read back from that folder. After the call, the scene
    // holds only what the file carried, so any value the writer rounds or drops comes back
    // changed.
    void SaveAndLoad()
    {
        m_scene.SaveScene("saved/");
        m_scene.LoadScene("saved/", true, nullptr);
    }
    IResourceManager* Resources() { return m_scene.GetResourceManager(); }
    template <class T>
    T* EntityAt(std::size_t index)
    {
        // at() throws on an index past the end. dynamic_cast gives null when the entity there is
        // not a T.
        return dynamic_cast<T*>(m_scene.GetEntities().at(index));
    }
    IScenePath* AddPath(const std::string& name, f32 speed)
    {
        IScenePath* path = Resources()->CreateScenePath();
        path->SetName(name);
        path->SetSpeed(speed);
        m_scene.AddScenePath(path);
        return path;
    }

    cSceneFiles m_files;
    cSceneManager m_scene{FakeFactories()};
};

// The same float to the bit: -0 is not 0.
void ExpectSameFloats(const f32* expected, const f32* actual, int count)
{
    // The u32 images must match, so rounding in the last bit, a lost denormal or a sign lost from
    // zero all fail the check.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(std::bit_cast<u32>(expected[i]), std::bit_cast<u32>(actual[i]))
            << "float " << i << ": " << expected[i] << " came back as " << actual[i];
}

// Values that four decimals or a printf exponent would lose.
const f32 kValues[] = {0.00004f, -0.00004f, 0.123456f, 0.8660254f, -0.0f,   1e-7f,  -123456.79f, 3.0e38f,
                       std::numeric_limits<f32>::min(),  std::numeric_limits<f32>::denorm_min(), 2.001f, 0.1f};
constexpr int kValueCount = sizeof(kValues) / sizeof(kValues[0]);

// Sixteen of the values, starting at the index.
std::vector<f32> Values(int start)
{
    // Indices wrap modulo kValueCount (12). For example, start 5 gives kValues[5..11] and then
    // kValues[0..8].
    std::vector<f32> values;
    for (int i = 0; i < 16; ++i)
        values.push_back(kValues[(start + i) % kValueCount]);
    return values;
}

sPathSegment Segment(int start)
{
    const std::vector<f32> values = Values(start);
    sPathSegment segment;
    // The first 12 values fill start, end, startControl and endControl in turn, stored
    // contiguously from start.x.
    std::copy_n(values.begin(), 12, &segment.start.x);
    return segment;
}

} // namespace

TEST_F(SceneRoundTrip, EveryColourByteSurvivesFiveCycles)
{
    // Fog: one scene for three byte values, one in each channel.
    IEnvironment* environment = m_scene.GetEnvironment();
    // Three channels take v, v + 86 and v + 172, so 86 scenes cover every byte value. At v = 85
    // the last channel wraps: u8(257) is 1.
    for (int v = 0; v < 86; ++v) {
        const sColor fog(u8(v), u8(v + 86), u8(v + 172), u8{255});
        environment->EnableFog(true);
        environment->SetFogColor(fog);
        for (int cycle = 0; cycle < 5; ++cycle)
            SaveAndLoad();
        EXPECT_EQ(fog, environment->GetFogColor()) << "fog " << v;
    }

    // Channels v, 255 - v and v·7 wrapped to a byte. Each water's place in the entity list must
    // also survive, since the check goes by index.
    const auto color = [](int v) { return sColor(u8(v), u8(255 - v), u8(v * 7), u8{255}); };
    for (int v = 0; v < 256; ++v) {
        const sColor tint = color(v);
        m_scene.AddEntity(Resources()->CreateWater(&tint, 0.0f, 0.0f, 0.0f));
    }
    for (int cycle = 0; cycle < 5; ++cycle)
        SaveAndLoad();
    ASSERT_EQ(256u, m_scene.GetEntities().size());
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(color(v), EntityAt<IWater>(v)->GetColor()) << "water " << v;
}

TEST_F(SceneRoundTrip, NumbersComeBackExactly)
{
    for (int i = 0; i < kValueCount; ++i) {
        IScenePath* path = AddPath("p", kValues[i]);
        // The camera segment starts at index i and the target segment at i + 5. This puts each
        // value into different fields of different paths.
        path->AddSegment(Segment(i));
        path->GetTargetPath()->AddSegment(Segment(i + 5));
        IStaticMesh* mesh = Resources()->CreateMesh("house.mesh", 0x26);
        m_scene.AddMeshNode(mesh, Values(i).data());
    }
    m_scene.GetEnvironment()->EnableFog(true);
    m_scene.GetEnvironment()->SetFogDensity(0.00004f);
    const sColor white = kOpaqueWhite;
    IWater* water = Resources()->CreateWater(&white, 0.123456f, -0.00004f, 0.8660254f);
    // The translation lands in elements 12 to 14, read back below as one tiny value, a negative
    // zero and a near-maximum float.
    water->SetTransform(sMatrix4::Translation({0.1f, -0.0f, 3.0e38f}).m);
    m_scene.AddEntity(water);

    SaveAndLoad();
    ASSERT_EQ(std::size_t{kValueCount}, m_scene.GetScenePaths().size());
    ASSERT_EQ(std::size_t{kValueCount}, m_scene.GetMeshNodes().size());
    for (int i = 0; i < kValueCount; ++i) {
        SCOPED_TRACE(i);
        IScenePath* path = m_scene.GetScenePaths()[i];
        const f32 speed = path->GetSpeed();
        ExpectSameFloats(&kValues[i], &speed, 1);
        ASSERT_EQ(1u, path->GetSegments().size());
        ASSERT_EQ(1u, path->GetTargetPath()->GetSegments().size());
        const sPathSegment camera = Segment(i), target = Segment(i + 5);
        ExpectSameFloats(&camera.start.x, &path->GetSegments()[0]->start.x, 12);
        ExpectSameFloats(&target.start.x, &path->GetTargetPath()->GetSegments()[0]->start.x, 12);
        ExpectSameFloats(Values(i).data(), m_scene.GetMeshNodes()[i]->world.m, 16);
    }
    // The order matches actual: fog density, then the water's density, speed and level, then the
    // three translation components.
    const f32 expected[] = {0.00004f, 0.123456f, -0.00004f, 0.8660254f, 0.1f, -0.0f, 3.0e38f};
    water = EntityAt<IWater>(0);
    const f32 actual[] = {m_scene.GetEnvironment()->GetFogDensity(),
                          water->GetDensity(),
                          water->GetSpeed(),
                          water->GetLevel(),
                          water->GetTransform()->m[12],
                          water->GetTransform()->m[13],
                          water->GetTransform()->m[14]};
    ExpectSameFloats(expected, actual, 7);
}

TEST_F(SceneRoundTrip, NamesComeBackAsTheyWere)
{
    // The names hold backslashes (one trailing), a quote mark, a tab, a space and bytes above
    // 0x7F. Each is used as a path name, a billboard texture and a mesh name.
    const std::vector<std::string> names = {"data\\textures\\new_moon.tga", "C:\\scenes\\", "a\\\\b\\'c\\q",
                                            "it's\ttabbed", "caf\xC3\xA9 sounds.ogg"};
    for (const std::string& name : names) {
        AddPath(name, 0.5f);
        IBillboard* billboard = Resources()->CreateBillboard(0.0f, 0.0f);
        billboard->SetTexture(name.c_str());
        m_scene.AddEntity(billboard);
        m_scene.AddMeshNode(Resources()->CreateMesh(name, 0x26), sMatrix4::Identity().m);
    }
    ISound* sound = Resources()->CreateSound();
    sound->SetSource(names[0].c_str());
    m_scene.AddEntity(sound);
    m_scene.GetEnvironment()->SetAmbientSound(names[1]);

    SaveAndLoad();
    ASSERT_EQ(names.size(), m_scene.GetScenePaths().size());
    ASSERT_EQ(names.size() + 1, m_scene.GetEntities().size());
    ASSERT_EQ(names.size(), m_scene.GetMeshNodes().size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], m_scene.GetScenePaths()[i]->GetName());
        EXPECT_EQ(names[i], EntityAt<IBillboard>(i)->GetTextureName());
        EXPECT_EQ(names[i], m_scene.GetMeshNodes()[i]->mesh->GetName());
    }
    // The sound was added after the five billboards, so it sits at index names.size().
    EXPECT_EQ(names[0], EntityAt<ISound>(names.size())->GetSource()->GetFileName());
    EXPECT_EQ(names[1], m_scene.GetEnvironment()->GetAmbientSound());
}

TEST_F(SceneRoundTrip, WhatTheFileCannotCarryIsRefusedAtSaveAndTheOldFileStays)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 infinity = std::numeric_limits<f32>::infinity();
    const struct
    {
        std::function<void()> add;
        std::string message;
    } cases[] = {
        {[&] {
             IBillboard* billboard = Resources()->CreateBillboard(0.0f, 0.0f);
             billboard->SetTexture("moon \"new\".tga");
             m_scene.AddEntity(billboard);
         },
         "cSerializer::WriteEntities : the name 'moon \"new\".tga' holds a double quote, which the scene file "
         "cannot carry"},
        {[&] { AddPath("the \"long\" way", 0.5f); },
         "cSerializer::WritePaths : the name 'the \"long\" way' holds a double quote, which the scene file cannot "
         "carry"},
        {[&] { AddPath(std::string("the\0long way", 13), 0.5f); },
         "cSerializer::WritePaths : the name 'the\\0long way' holds a NUL byte, which the scene file cannot carry"},
        {[&] { m_scene.GetEnvironment()->SetAmbientSound(std::string("wind\0.ogg", 9)); },
         "cSerializer::WriteEnvironment : the name 'wind\\0.ogg' holds a NUL byte, which the scene file cannot "
         "carry"},
        {[&] { AddPath("p", nan); }, "cSerializer::WritePaths : the number nan cannot be written"},
        {[&] {
             f32 world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -infinity, 0, 1};
             m_scene.AddMeshNode(Resources()->CreateMesh("house.mesh", 0x26), world);
         },
         "cSerializer::WriteSceneMeshes : the number -inf cannot be written"},
    };
    // Each case starts from a cleared scene with one water and saves it, so a valid file already
    // exists. The case then adds one item the writer refuses. The failed save must throw, leave
    // the old bytes, and leave no other file in the folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        m_scene.Clear();
        m_scene.GetEnvironment()->SetAmbientSound(""); // not cleared with the scene
        const sColor white = kOpaqueWhite;
        m_scene.AddEntity(Resources()->CreateWater(&white, 0.5f, 0.0f, 1.0f));
        m_scene.SaveScene("saved/");
        const std::string before = m_files.Read("saved/.scene");

        c.add();
        EXPECT_EQ(c.message, ErrorOf([&] { m_scene.SaveScene("saved/"); }));
        EXPECT_EQ(before, m_files.Read("saved/.scene"));
        EXPECT_EQ(std::vector<std::string>{".scene"}, m_files.Entries("saved"));
    }
}

TEST_F(SceneRoundTrip, RainIsRefusedWhereItIsMadeAndSavedAsMade)
{
    testing::internal::CaptureStdout();
    // CreateRain takes the billboard count, radius, width and height. An out-of-range count or
    // radius makes it log to stdout and return null. A radius of exactly 2 is refused because the
    // bound is strict.
    EXPECT_EQ(nullptr, Resources()->CreateRain(500, 1.5f, 0.05f, 0.5f));
    EXPECT_EQ(nullptr, Resources()->CreateRain(500, 2.0f, 0.05f, 0.5f));
    EXPECT_EQ(nullptr, Resources()->CreateRain(20000, 15.0f, 0.05f, 0.5f));
    EXPECT_EQ("cResourceManager::CreateRain : rain radius must be greater than 2, found 1.5\n"
              "cResourceManager::CreateRain : rain radius must be greater than 2, found 2\n"
              "cResourceManager::CreateRain : totalBillboards must be between 0 and 16384, found 20000\n",
              testing::internal::GetCapturedStdout());

    // Both ends of the count range, 0 and 16384, are accepted. Together with the radius just above
    // 2, they must round-trip exactly.
    for (const u32 total : {0u, 500u, 16384u})
        m_scene.AddEntity(Resources()->CreateRain(total, 2.001f, 0.025f, 0.45f));
    const sColor white = kOpaqueWhite;
    m_scene.AddEntity(Resources()->CreateWater(&white, 0.5f, 0.0f, 1.0f));
    SaveAndLoad();
    ASSERT_EQ(4u, m_scene.GetEntities().size());
    for (std::size_t i = 0; i < 3; ++i) {
        IRain* rain = EntityAt<IRain>(i);
        EXPECT_EQ((std::vector<u32>{0, 500, 16384})[i], rain->GetTotalBillboards());
        const f32 expected[] = {2.001f, 0.025f, 0.45f};
        const f32 actual[] = {rain->GetRadius(), rain->GetBillboardWidth(), rain->GetBillboardHeight()};
        ExpectSameFloats(expected, actual, 3);
    }
}

TEST_F(SceneRoundTrip, AByteOrderMarkDoesNotHideTheFirstBlock)
{
    // Three marker bytes come before the first block, and the fog block after them must still be
    // read. Reading a fog block turns fog on.
    m_files.Write("marked/.scene", "\xEF\xBB\xBF" "environment {\n fog { density 0.5 }\n}\n"
                                   "entities {\n water { level 2 }\n}\n");
    m_scene.LoadScene("marked/", true, nullptr);
    EXPECT_TRUE(m_scene.GetEnvironment()->IsFogEnabled());
    EXPECT_EQ(0.5f, m_scene.GetEnvironment()->GetFogDensity());
    EXPECT_EQ(1u, m_scene.GetEntities().size());
}
