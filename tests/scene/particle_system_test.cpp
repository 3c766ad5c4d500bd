/*
 * Drives a particle system through a recording renderer and a fake engine whose clock and random
 * fractions the tests set. Each test creates particles, steps Update and sometimes Render. It then
 * inspects the particle array or the billboard vertices written into the most recently created
 * vertex buffer. TearDown requires the system's last reference to drop to zero and every renderer
 * resource to have been released.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fake_engine.h"
#include "support/recording_renderer.h"
#include "scene/particle_system_impl.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;
using quorbeltest::cRecordingRenderer;

namespace {

struct ParticleSystem : ::testing::Test
{
    cRecordingRenderer renderer;
    cFakeEngine engine;
    // Created with one reference, which TearDown's Release must drop to zero.
    cParticleSystem* system = new cParticleSystem();

    void TearDown() override
    {
        EXPECT_EQ(system->Release(), 0u);
        EXPECT_TRUE(renderer.Unreleased().empty());
    }
    u32 Alive() const
    {
        u32 alive = 0;
        // Counts particles with positive life. Dead particles keep their slot with life at or
        // below zero.
        for (const sParticle& particle : system->GetParticles())
            alive += particle.life > 0.0f ? 1 : 0;
        return alive;
    }
    // The first vertex of particle i.
    sBillboardVertex Vertex(u32 i) const
    {
        sBillboardVertex vertex;
        // Each particle occupies four vertices, so particle i starts at vertex 4 * i. Only the
        // last buffer is read, which belongs to the latest CreateParticles call.
        std::memcpy(&vertex, renderer.vertexBuffers.back()->data.data() + i * 4 * sizeof(vertex), sizeof(vertex));
        return vertex;
    }
};

TEST_F(ParticleSystem, RateZeroReEmitsEveryDeadParticleAtOnce)
{
    ASSERT_TRUE(system->CreateParticles(5));
    EXPECT_EQ(Alive(), 0u);
    // With rate 0 every dead particle is emitted in the same update, so all five come alive at
    // once.
    system->Update(0.1f);
    EXPECT_EQ(Alive(), 5u);
}

TEST_F(ParticleSystem, EmissionRateSpacesEmissionsByTheSharedTimer)
{
    system->SetEmissionRate(10.0f);
    ASSERT_TRUE(system->CreateParticles(5));
    std::vector<u32> alive;
    // Update gets a zero step, so nothing ages and only the engine clock drives emission. The
    // expected counts amount to one emission per full 100 ms at rate 10: one at 100, two at 200,
    // three at 350.
    for (f32 ms : {50.0f, 100.0f, 120.0f, 150.0f, 200.0f, 350.0f}) {
        engine.time = ms;
        system->Update(0.0f);
        alive.push_back(Alive());
    }
    EXPECT_EQ(alive, (std::vector<u32>{0, 1, 1, 1, 2, 3}));
}

TEST_F(ParticleSystem, SizeAndColourFadeFromStartToEndWithLife)
{
    sParticleSettings& settings = system->GetSettings();
    settings.startSize = 2.0f;
    settings.endSize = 4.0f;
    settings.startColor = sColor(u8{255}, u8{0}, u8{0}, u8{255});
    settings.endColor = sColor(u8{0}, u8{0}, u8{255}, u8{255});
    ASSERT_TRUE(system->CreateParticles(1));
    // The first update emits the particle; the later one-second steps age it.
    system->Update(0.0f);
    system->Update(1.0f);
    EXPECT_EQ(Vertex(0).size1, 2.0f);
    EXPECT_EQ(Vertex(0).color[3], 255);
    EXPECT_FLOAT_EQ(system->GetParticles()[0].life, 0.5f);
    system->Update(1.0f);
    const sBillboardVertex v = Vertex(0);
    // The midpoint of the sizes: (2 + 4) / 2 = 3. Colour and alpha are halved to 127 between the
    // two colours.
    EXPECT_EQ(v.size1, 3.0f);
    EXPECT_EQ(v.size2, 3.0f);
    EXPECT_EQ(std::vector<u8>(v.color, v.color + 4), (std::vector<u8>{127, 0, 127, 127}));
    EXPECT_FLOAT_EQ(system->GetParticles()[0].life, 0.0f);
    // Dead again: re-emitted by the next update.
    system->Update(1.0f);
    // The re-emitted particle starts again at full life 1.
    EXPECT_EQ(system->GetParticles()[0].life, 1.0f);
}

TEST_F(ParticleSystem, ParticlesMoveWithVelocityAndAcceleration)
{
    system->GetSettings().velocity = {1, 0, 0};
    system->GetSettings().acceleration = {0, -1, 0};
    ASSERT_TRUE(system->CreateParticles(1));
    system->Update(0.0f);
    // Position moves before velocity changes. Step one gives position (0.5, 0) and velocity (1,
    // -0.5). Step two gives position (1, -0.25) and velocity (1, -1).
    system->Update(0.5f);
    system->Update(0.5f);
    const sBillboardVertex v = Vertex(0);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, -0.25f);
    EXPECT_EQ(system->GetParticles()[0].velocity, (sVector3{1, -1, 0}));
}

TEST_F(ParticleSystem, ShapesPlaceNewParticlesAroundTheEmitter)
{
    // The emitter moves to the drawn position (there is none before particles).
    ASSERT_TRUE(system->CreateParticles(1));
    system->Render({10, 20, 30});
    system->Update(0.0f);
    // With the default shape the particle starts at the emitter, 10 + 20 + 30 = 60, with size 1.
    EXPECT_EQ(Vertex(0).x + Vertex(0).y + Vertex(0).z, 60.0f);
    EXPECT_EQ(Vertex(0).size1, 1.0f);

    sEmitterShape box;
    box.type = 1;
    const f32 bounds[6] = {-1, -2, -3, 1, 2, 3};
    std::copy(bounds, bounds + 6, box.values);
    system->SetEmitterShape(box);
    // Each coordinate is min + fraction * (max - min): x = 10 - 1 = 9, y = 20 + 0 = 20, z = 30 + 3
    // = 33.
    engine.randomFractions = {0.0f, 0.5f, 1.0f};
    ASSERT_TRUE(system->CreateParticles(1));
    system->Update(0.0f);
    EXPECT_EQ(Vertex(0).x, 9.0f);
    EXPECT_EQ(Vertex(0).y, 20.0f);
    EXPECT_EQ(Vertex(0).z, 33.0f);

    sEmitterShape sphere;
    sphere.type = 2;
    // The sphere radius, which bounds the later distance checks.
    sphere.values[9] = 2.0f;
    system->SetEmitterShape(sphere);
    // u 0.5: a right angle from the z axis; phi a quarter turn; full radius.
    engine.randomFractions = {0.5f, 0.25f, 1.0f};
    ASSERT_TRUE(system->CreateParticles(1));
    system->Update(0.0f);
    EXPECT_NEAR(Vertex(0).x, 10.0f, 1e-4f);
    EXPECT_NEAR(Vertex(0).y, 22.0f, 1e-4f);
    EXPECT_NEAR(Vertex(0).z, 30.0f, 1e-4f);

    // Forty particles draw from the cycled fractions. Every one must land within the radius of 2
    // of the emitter, allowing for rounding.
    engine.randomFractions = {0.1f, 0.7f, 0.35f, 0.9f, 0.0f, 1.0f, 0.45f};
    ASSERT_TRUE(system->CreateParticles(40));
    system->Update(0.0f);
    for (u32 i = 0; i < 40; ++i) {
        const sBillboardVertex v = Vertex(i);
        const f32 d = std::sqrt((v.x - 10) * (v.x - 10) + (v.y - 20) * (v.y - 20) + (v.z - 30) * (v.z - 30));
        EXPECT_LE(d, 2.0f + 1e-4f);
    }
}

TEST_F(ParticleSystem, InvalidCountsAreRefusedAndLeaveNothingToDraw)
{
    EXPECT_FALSE(system->CreateParticles(0));
    // Counts of 0 and of more than kMaxParticles are both refused, before any billboard set is
    // made.
    EXPECT_FALSE(system->CreateParticles(kMaxParticles + 1));
    EXPECT_EQ(system->GetBillboardSet(), nullptr);
    renderer.buffersFail = true;
    // A refused count because of failed buffer creation must also leave the particle array empty.
    EXPECT_FALSE(system->CreateParticles(4));
    EXPECT_TRUE(system->GetParticles().empty());
    renderer.calls.clear();
    system->Update(0.1f);
    system->Render({});
    // With no particles and no buffers, Update and Render issue no renderer calls at all.
    EXPECT_TRUE(renderer.calls.empty());
}

TEST_F(ParticleSystem, RenderDrawsTheSetWithItsBlendAndWithoutDepthWrites)
{
    ASSERT_TRUE(system->CreateParticles(2));
    system->SetBlendMode(7, 2);
    EXPECT_TRUE(system->SetTexture("spark.tga"));
    renderer.calls.clear();
    system->Render({});
    // Render sets depth write and blend around the draw of both particles, four vertices and six
    // indices each, and then undoes each setting in reverse order.
    EXPECT_EQ(renderer.calls, (std::vector<std::string>{"SetDepthWrite false", "SetBlendMode 7 2", "SetVertexBuffer vb0",
                                                        "SetIndexBuffer ib0", "RenderIndexedPrimitives 3 0 8 12",
                                                        "SetIndexBuffer null", "SetVertexBuffer null",
                                                        "SetBlendMode 0 0", "SetDepthWrite true"}));
    // A paired AddRef and Release leaves one reference for TearDown to drop.
    system->AddRef();
    EXPECT_EQ(system->Release(), 1u);
    EXPECT_EQ(system->GetReserved(), 0.0f);
}

} // namespace
