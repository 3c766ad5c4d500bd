/*
 * Tests how the Direct3D9 renderer is created: the mapping of engine depth flags to depth-stencil
 * formats, the present parameters and behaviour flags captured by the recording renderer, the
 * initial render states, viewport and projection, the choice of multisample type, the engine's
 * factory entry points, feature queries against the caps, device loss in EndFrame, and the clear
 * flags. Each TEST_F calls Create or CreateOrFail itself, so it can choose the description and set
 * hooks from d3d9_test_hooks first. The fixture's TearDown resets those hooks afterwards.
 */
#include "renderer_fixture.h"

#include <cstring>

#include "core/engine_subsystems.h"
#include "platform/direct3d9/d3d9_test_hooks.h"

using namespace quorbel;
using namespace quorbel::video;

namespace videotest {
namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The table shows which flag combinations still map to a format: 0x14 and 0x1C both give D24S8,
// while 0x10 or 0x00 alone give none.
TEST(DepthStencilFormat, FromEngineFlags)
{
    const struct
    {
        u8 flags;
        D3DFORMAT format;
    } cases[] = {
        {0x14, D3DFMT_D24S8}, {0x1C, D3DFMT_D24S8}, {0x10, D3DFMT_UNKNOWN}, {0x12, D3DFMT_UNKNOWN},
        {0x02, D3DFMT_D16},   {0x04, D3DFMT_D24X8}, {0x06, D3DFMT_D24X8},   {0x0E, D3DFMT_D32},
        {0x08, D3DFMT_D32},   {0x00, D3DFMT_UNKNOWN}, {0x01, D3DFMT_UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DepthStencilFormatFor(c.flags), c.format) << "flags " << int(c.flags);
}

TEST_F(RendererTest, CreateLogsAndSetsTheInitialStates)
{
    ASSERT_TRUE(Create(Desc(0x14))) << createLog;
    EXPECT_EQ(createLog, "Creating Direct3D9 renderer... succeeded\n");
    const D3DPRESENT_PARAMETERS& pp = m_renderer->recording->lastParameters;
    EXPECT_EQ(pp.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_TRUE(pp.EnableAutoDepthStencil);
    EXPECT_TRUE(pp.Windowed);
    // Windowed mode with a back buffer width of 0 leaves the size to the window.
    EXPECT_EQ(pp.BackBufferWidth, 0u);
    EXPECT_EQ(pp.BackBufferCount, 1u);
    EXPECT_EQ(pp.Flags, DWORD(D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL));
    EXPECT_EQ(pp.PresentationInterval, DWORD(D3DPRESENT_INTERVAL_IMMEDIATE));
    EXPECT_EQ(m_renderer->recording->lastBehaviorFlags, DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING));

    EXPECT_EQ(RenderState(D3DRS_LIGHTING), 0u);
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(RenderState(D3DRS_POINTSPRITEENABLE), 1u);
    EXPECT_EQ(RenderState(D3DRS_POINTSCALEENABLE), 1u);
    const float one = 1.0f;
    DWORD oneBits;
    // Float render states are stored as the bits of the float in a DWORD, so 1.0f is compared by
    // its bit pattern.
    std::memcpy(&oneBits, &one, 4);
    EXPECT_EQ(RenderState(D3DRS_POINTSCALE_A), oneBits);
    EXPECT_EQ(RenderState(D3DRS_POINTSCALE_C), oneBits);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
    EXPECT_EQ(m_renderer->GetCullMode(), CULL_CW);
    // The cache starts as the device does.
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), 0u);
    EXPECT_EQ(RenderState(D3DRS_FOGENABLE), 0u);
    EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(RenderState(D3DRS_FILLMODE), DWORD(D3DFILL_SOLID));

    int viewport[4];
    m_renderer->GetViewport(viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
    // A screen-sized orthographic projection: (w, h) maps to the top-right corner.
    float p[16];
    m_renderer->GetTransform(MATRIX_PROJECTION, p);
    EXPECT_FLOAT_EQ(kWidth * p[0] + p[12], 1.0f);
    EXPECT_FLOAT_EQ(kHeight * p[5] + p[13], 1.0f);
    // Together with the line above, x = 0 maps to -1 and x = kWidth maps to +1, so the projection
    // spans the whole screen.
    EXPECT_FLOAT_EQ(p[12], -1.0f);
}

TEST_F(RendererTest, CreateFailsOnUnusableDepthFlags)
{
    // Each Create replaces the previous renderer, so one test can try both flag values, and each
    // attempt logs the same two lines.
    for (u8 flags : {u8(0x10), u8(0x00)}) {
        EXPECT_FALSE(Create(Desc(flags)));
        EXPECT_EQ(createLog, "Creating Direct3D9 renderer... failed\n"
                             "cDirect3D9Renderer::Create : unknown back buffer format\n");
    }
}

TEST_F(RendererTest, DepthFlagsChooseTheFormat)
{
    ASSERT_TRUE(Create(Desc(0x06))) << createLog;
    EXPECT_EQ(m_renderer->recording->lastParameters.AutoDepthStencilFormat, D3DFMT_D24X8);
    EXPECT_EQ(m_renderer->GetDepthStencilFormat(), D3DFMT_D24X8);
}

// Nonzero selectors ask for one more sample than their value: 1 gives 2 samples, 3 gives 4, and 15
// asks for type 16.
TEST_F(RendererTest, MultisampleSelector)
{
    // 0: none, copy.
    ASSERT_TRUE(Create(Desc(0x14, 0))) << createLog;
    EXPECT_EQ(m_renderer->recording->lastParameters.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(m_renderer->recording->lastParameters.SwapEffect, D3DSWAPEFFECT_COPY);
    EXPECT_EQ(m_log.Count("SetRenderState", {D3DRS_MULTISAMPLEANTIALIAS}), 0);

    // 1: two samples and discard, when the device takes them.
    m_log.Clear();
    // acceptMultisample makes the recording device accept the two-sample request.
    ASSERT_TRUE(Create(Desc(0x14, 1), {.acceptMultisample = true})) << createLog;
    EXPECT_EQ(m_renderer->recording->lastParameters.MultiSampleType, D3DMULTISAMPLE_2_SAMPLES);
    EXPECT_EQ(m_renderer->recording->lastParameters.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(m_log.Count("SetRenderState", {D3DRS_MULTISAMPLEANTIALIAS, 1}), 1);

    // 3: four samples, which the substitute makes, drawn into for real.
    m_log.Clear();
    ASSERT_TRUE(Create(Desc(0x14, 3))) << createLog;
    EXPECT_EQ(m_renderer->recording->lastParameters.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_EQ(RenderState(D3DRS_MULTISAMPLEANTIALIAS), 1u);
    m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(255), u8(255)));
    m_renderer->EndFrame();

    // A refused count (more samples than there are) falls back to none with a log line.
    m_log.Clear();
    // The refusal is logged, creation still succeeds, and both the sample type and the swap effect
    // fall back to the no-multisample values.
    ASSERT_TRUE(Create(Desc(0x14, 15))) << createLog;
    EXPECT_TRUE(Contains(createLog, "cDirect3D9Renderer::Create : multisample type 16 is not supported, using none\n"))
        << createLog;
    EXPECT_TRUE(Contains(createLog, "succeeded\n"));
    EXPECT_EQ(m_renderer->recording->lastParameters.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(m_renderer->recording->lastParameters.SwapEffect, D3DSWAPEFFECT_COPY);
}

// Goes through the engine's factory and DestroyRenderer instead of the fixture, and draws one
// frame in between. The bad flags make the factory return null and log the format message.
TEST_F(RendererTest, FactoryAndDestroyThroughTheEngineEntryPoints)
{
    const sEngineDesc good = Desc(0x14);
    IRenderer* renderer = CreateDirect3D9Renderer(&good, m_window, kWidth, kHeight, false);
    ASSERT_NE(renderer, nullptr);
    renderer->BeginFrame(sColor(u8(1), u8(2), u8(3), u8(255)));
    renderer->EndFrame();
    DestroyRenderer(renderer);

    const sEngineDesc bad = Desc(0x10);
    std::string log = Logged([&] { EXPECT_EQ(CreateDirect3D9Renderer(&bad, m_window, kWidth, kHeight, false), nullptr); });
    EXPECT_TRUE(Contains(log, "unknown back buffer format")) << log;
}

TEST_F(RendererTest, QueryFeatureAndNames)
{
    CreateOrFail();
    EXPECT_FALSE(m_renderer->QueryFeature(FEATURE_NP2_TEXTURES));
    EXPECT_TRUE(m_renderer->QueryFeature(FEATURE_FRAGMENT_SHADERS_2_0));
    EXPECT_TRUE(m_renderer->QueryFeature(FEATURE_RENDER_TO_TARGET));
    // Feature ids 15 and -1 throw, with the id appended to the message.
    for (int id : {15, -1}) {
        try {
            m_renderer->QueryFeature(static_cast<eRendererFeature>(id));
            ADD_FAILURE() << id;
        } catch (const cException& e) {
            EXPECT_EQ(std::string(e.GetMessage()), "cDirect3D9Render::QueryFeature : unhandled feature " +
                                                        std::to_string(id));
        }
    }
    EXPECT_STREQ(g_RendererFeatureNames[0], "Rendering to target");
    EXPECT_STREQ(g_RendererFeatureNames[13], "Fragemnt shaders 2.0");
}

TEST_F(RendererTest, QueryFeatureFollowsTheCaps)
{
    // The caps are limited through the hook before creation, so both fragment shader features must
    // report false.
    D3D9TestLimitCaps(false, true);
    CreateOrFail();
    EXPECT_FALSE(m_renderer->QueryFeature(FEATURE_FRAGMENT_SHADERS_2_0));
    EXPECT_FALSE(m_renderer->QueryFeature(FEATURE_FRAGMENT_SHADERS_1_1));
}

TEST_F(RendererTest, EndFrameThrowsWhenTheDeviceIsLost)
{
    CreateOrFail();
    m_renderer->BeginFrame();
    m_renderer->EndFrame();
    // Once the hook marks the device lost, BeginFrame still returns and EndFrame throws.
    D3D9TestSetDeviceLost(true);
    m_renderer->BeginFrame();
    try {
        m_renderer->EndFrame();
        ADD_FAILURE();
    } catch (const cException& e) {
        EXPECT_STREQ(e.GetMessage(), "cDirect3D9Renderer::EndFrame : device lost");
    }
}

// Only the D24S8 format (0x14) adds the stencil clear; D24X8 (0x04) clears the target and depth
// only. Both clear to opaque black, the default of BeginFrame.
TEST_F(RendererTest, ClearAsksForStencilOnlyWithAStencilFormat)
{
    const struct
    {
        u8 flags;
        DWORD clearFlags;
    } cases[] = {
        {0x14, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL},
        {0x04, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Create(Desc(c.flags))) << createLog;
        m_log.Clear();
        m_renderer->BeginFrame();
        EXPECT_EQ(m_log.Count("Clear", {0, double(c.clearFlags), double(D3DCOLOR_ARGB(255, 0, 0, 0))}), 1);
        EXPECT_EQ(m_log.Count("BeginScene"), 1);
        m_renderer->EndFrame();
    }
}

} // namespace
} // namespace videotest
