/*
 * Checks the sound entity against a fake sound engine, which SetUp installs in the fake engine.
 * The tests cover how a source is made from a file, how it follows the entity's transform, and how
 * it is released when replaced, cleared or destroyed. TearDown releases the entity and then
 * requires every source the fake engine made to have no references left.
 */
#include <gtest/gtest.h>

#include "core/log.h"
#include "fake_engine.h"
#include "scene/sound_impl.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;

namespace {

struct SoundEntity : ::testing::Test
{
    cFakeEngine engine;
    cFakeSoundEngine sounds;
    cSound* entity = new cSound();

    void SetUp() override { engine.soundEngine = &sounds; }
    void TearDown() override
    {
        if (entity)
            entity->Release();
        for (const auto& source : sounds.sources)
            EXPECT_EQ(source->references, 0) << source->GetFileName();
    }
};

TEST_F(SoundEntity, SourceFollowsTheTransformSetAfterIt)
{
    // The transform set before the source does not reach it: the new source starts at the origin
    // and moves only with the next SetTransform.
    entity->SetTransform(sMatrix4::Translation({1, 2, 3}).m);
    entity->SetSource("birds.ogg");
    ASSERT_NE(entity->GetSource(), nullptr);
    EXPECT_STREQ(entity->GetSourceFile(), "birds.ogg");
    EXPECT_EQ(sounds.sources[0]->position, (sVector3{0, 0, 0}));
    entity->SetTransform(sMatrix4::Translation({4, 5, 6}).m);
    EXPECT_EQ(sounds.sources[0]->position, (sVector3{4, 5, 6}));
    EXPECT_EQ(entity->GetType(), ENTITY_SOUND);
}

TEST_F(SoundEntity, ReplacingOrClearingReleasesTheSource)
{
    entity->SetSource("a.wav");
    entity->SetSource("b.wav");
    EXPECT_EQ(sounds.sources[0]->references, 0);
    entity->SetSource("");
    EXPECT_EQ(entity->GetSource(), nullptr);
    EXPECT_STREQ(entity->GetSourceFile(), "");
    EXPECT_EQ(sounds.sources[1]->references, 0);
}

TEST_F(SoundEntity, MissingFileOrSoundEngineLeavesItSilent)
{
    sounds.missingFiles.push_back("gone.ogg");
    // Neither a missing file nor an absent sound engine yields a source, and the fake engine's
    // source list stays empty through both.
    entity->SetSource("gone.ogg");
    EXPECT_EQ(entity->GetSource(), nullptr);
    engine.soundEngine = nullptr;
    entity->SetSource("birds.ogg");
    EXPECT_EQ(entity->GetSource(), nullptr);
    EXPECT_TRUE(sounds.sources.empty());
}

} // namespace
