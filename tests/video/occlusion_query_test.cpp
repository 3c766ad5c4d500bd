/*
 * Tests of occlusion queries made by the renderer. One draws a white quad inside a frame and
 * checks the pixel count. The other limits the device caps through a test hook and expects a null
 * query with a single log line.
 */
#include "platform/direct3d9/d3d9_test_hooks.h"
#include "renderer_fixture.h"
#include "video/occlusion_query.h"

using namespace quorbel;
using namespace quorbel::video;

namespace videotest {
namespace {

class OcclusionQueryTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        CreateOrFail();
    }
};

TEST_F(OcclusionQueryTest, CountsThePixelsOfATenByTenQuad)
{
    IOcclusionQuery* query = m_renderer->CreateOcclusionQuery();
    ASSERT_NE(query, nullptr);
    // Never issued: the stored count, without waiting.
    EXPECT_EQ(query->GetResult(), 0u);

    m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
    query->Begin();
    // The corners span 30 − 20 = 10 by 20 − 10 = 10 pixels, so the query should count 100.
    const float rect[4] = {20, 10, 30, 20};
    m_renderer->RenderRect2D(nullptr, rect, nullptr, sColor(u8(255), u8(255), u8(255), u8(255)));
    query->End();
    EXPECT_EQ(query->GetResult(), 100u);
    EXPECT_EQ(query->GetLastResult(), 100u);

    // A query with nothing drawn between Begin and End counts 0.
    query->Begin();
    query->End();
    EXPECT_EQ(query->GetResult(), 0u);
    m_renderer->EndFrame();

    // Once the frame has ended, asking for availability is expected to throw.
    EXPECT_THROW(query->IsAvailable(), cException);
    query->Release();
}

TEST_F(OcclusionQueryTest, DeviceWithoutQueriesGivesNullAndOneLogLine)
{
    D3D9TestLimitCaps(true, false);
    // Seeded with a non-null value so the check proves that CreateOcclusionQuery wrote nullptr
    // rather than leaving it untouched.
    IOcclusionQuery* query = reinterpret_cast<IOcclusionQuery*>(1);
    const std::string log = Logged([&] { query = m_renderer->CreateOcclusionQuery(); });
    EXPECT_EQ(query, nullptr);
    EXPECT_EQ(log, "cCommonRenderer::CreateOcclusionQuery : cDirect3D9OcclusionQuery::Create : not supported\n");
}

} // namespace
} // namespace videotest
