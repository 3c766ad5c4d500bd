/*
 * Tests the renderer's vertex and index buffers on Direct3D 9 through a renderer the fixture
 * creates. The tests check the vertex declaration built from a layout, the null result and log
 * text of failed creation, upload and read-back through SetData and Lock, memory accounting for
 * live buffers, unbinding on release, and one drawn triangle. Each test creates its buffers from
 * m_renderer, checks them and releases them, so the resource manager's counts start from zero in
 * the next test. Logged runs a call and returns the log text it produced.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "renderer_fixture.h"
#include "video/buffer.h"
#include "video/d3d9/direct3d9_buffer.h"
#include "video/resource_manager.h"

using namespace quorbel;
using namespace quorbel::video;
using ::testing::HasSubstr;

namespace videotest {
namespace {

class BufferTest : public RendererTest
{
protected:
    // The base SetUp must run before CreateOrFail so that the renderer exists before any test body
    // uses it.
    void SetUp() override
    {
        RendererTest::SetUp();
        CreateOrFail();
    }

    // Position as three floats at offset 0 and four colour bytes at offset 12, so a vertex needs
    // at least 16 bytes. The tests use this layout with strides of 16 and 24.
    static constexpr sVertexElement kPositionColor[] = {
        {0, T_FLOAT, 3, VERTEX_POSITION},
        {12, T_UBYTE, 4, VERTEX_COLOR},
        {0, 0, 0, VERTEX_END},
    };
};

TEST_F(BufferTest, LayoutsGiveTheirDeclarationElements)
{
    // The normal is given four floats but is expected as FLOAT3 below, and four colour bytes are
    // expected as D3DCOLOR. TEXCOORD0 to TEXCOORD2 become one usage with indices 0 to 2.
    const sVertexElement layout[] = {
        {0, T_FLOAT, 3, VERTEX_POSITION},  {12, T_FLOAT, 4, VERTEX_NORMAL},    {24, T_UBYTE, 4, VERTEX_COLOR},
        {28, T_FLOAT, 2, VERTEX_TEXCOORD0}, {36, T_FLOAT, 1, VERTEX_TEXCOORD1}, {40, T_FLOAT, 4, VERTEX_TEXCOORD2},
        {0, 0, 0, VERTEX_END},
    };
    struct sExpected
    {
        WORD offset;
        BYTE type, usage, index;
    };
    const sExpected expected[] = {
        {0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},  {12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0},
        {24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0},  {28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0},
        {36, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_TEXCOORD, 1}, {40, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TEXCOORD, 2},
    };
    // A stride of 56 is the last element's offset of 40 plus its 16 bytes, and 560 bytes hold ten
    // vertices.
    IVertexBuffer* buffer = m_renderer->CreateVertexBuffer(BUFFER_STATIC, layout, 56, 560);
    ASSERT_NE(buffer, nullptr);
    IDirect3DVertexDeclaration9* declaration = static_cast<cDirect3D9VertexBuffer*>(buffer)->GetDeclaration();
    // Room for eight elements; the six elements plus the end marker make the seven that
    // GetDeclaration reports.
    D3DVERTEXELEMENT9 elements[8]{};
    UINT count = 8;
    ASSERT_EQ(declaration->GetDeclaration(elements, &count), D3D_OK);
    ASSERT_EQ(count, 7u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(elements[i].Stream, 0);
        EXPECT_EQ(elements[i].Offset, expected[i].offset);
        EXPECT_EQ(elements[i].Type, expected[i].type);
        EXPECT_EQ(elements[i].Method, D3DDECLMETHOD_DEFAULT);
        EXPECT_EQ(elements[i].Usage, expected[i].usage);
        EXPECT_EQ(elements[i].UsageIndex, expected[i].index);
    }
    // The seventh element is the declaration's end marker: stream 0xFF and an unused type.
    EXPECT_EQ(elements[6].Stream, 0xFF);
    EXPECT_EQ(elements[6].Type, D3DDECLTYPE_UNUSED);
    buffer->Release();
}

TEST_F(BufferTest, CreationErrorsGiveNullAndOneLogLine)
{
    // Usage 6 is a value the declaration builder has no case for.
    const sVertexElement usage6[] = {{0, T_FLOAT, 3, 6}, {0, 0, 0, VERTEX_END}};
    const sVertexElement fiveFloats[] = {{0, T_FLOAT, 5, VERTEX_POSITION}, {0, 0, 0, VERTEX_END}};
    struct sCase
    {
        const sVertexElement* layout;
        u32 stride;
        const char* message;
    };
    // Messages are matched as substrings, so most cases give only the distinctive part of the
    // line.
    const sCase cases[] = {
        {usage6, 12, "cCommonRenderer::CreateVertexBuffer : cDirect3D9VertexBuffer::GetDeclType : unhandled usage\n"},
        {fiveFloats, 20, "invalid component count 5"},
        {kPositionColor, 0, "cDirect3D9VertexBuffer::Create : invalid stride 0"},
        {nullptr, 16, "NULL vertex layout"},
    };
    for (const sCase& c : cases) {
        const std::string log = Logged(
            [&] { EXPECT_EQ(m_renderer->CreateVertexBuffer(BUFFER_STATIC, c.layout, c.stride, 160), nullptr); });
        EXPECT_THAT(log, HasSubstr(c.message));
    }
    const std::string log =
        Logged([&] { EXPECT_EQ(m_renderer->CreateIndexBuffer(BUFFER_STATIC, eDataType(1), 64), nullptr); });
    EXPECT_EQ(log, "cCommonRenderer::CreateIndexBuffer : cDirect3D9IndexBuffer::Create : invalid data type, only "
                   "T_USHORT or T_UINT are accepted\n");
    // Failed creations must leave nothing registered with the resource manager.
    EXPECT_EQ(m_renderer->GetResourceManager().GetVertexBufferCount(), 0u);
    EXPECT_EQ(m_renderer->GetResourceManager().GetIndexBufferCount(), 0u);
}

TEST_F(BufferTest, DataGoesInAndComesBack)
{
    // Size 1000 with stride 24 gives 41 vertices, because 41 * 24 = 984 and the remainder is
    // dropped.
    IVertexBuffer* vertices = m_renderer->CreateVertexBuffer(BUFFER_DYNAMIC, kPositionColor, 24, 1000);
    IIndexBuffer* indices = m_renderer->CreateIndexBuffer(BUFFER_STATIC, T_UINT, 16);
    ASSERT_TRUE(vertices && indices);
    EXPECT_EQ(static_cast<cDirect3D9VertexBuffer*>(vertices)->GetVertexCount(), 41u);
    EXPECT_EQ(vertices->GetUsage(), BUFFER_DYNAMIC);
    EXPECT_TRUE(vertices->IsCreated());
    EXPECT_EQ(indices->GetDataType(), T_UINT);

    // 96 bytes are four 24-byte vertices, filled with the distinct values 1 to 96 so that a
    // shifted copy would show.
    std::vector<u8> data(96);
    std::iota(data.begin(), data.end(), u8(1));
    ASSERT_TRUE(vertices->SetData(data.data(), 96));
    const void* locked = vertices->Lock(false);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(std::memcmp(locked, data.data(), 96), 0);
    vertices->Unlock();
    // 1001 bytes is more than the 1000-byte buffer and is refused. A null pointer with a size is
    // still accepted by the vertex buffer, unlike the index buffer below.
    EXPECT_FALSE(vertices->SetData(std::vector<u8>(1001).data(), 1001));
    EXPECT_TRUE(vertices->SetData(nullptr, 4));

    // 0x10000 and 0xFFFFFFFF do not fit in 16 bits, so these values read back intact only if the
    // T_UINT buffer keeps 32-bit indices.
    const u32 values[4] = {7, 0x10000, 3, 0xFFFFFFFF};
    ASSERT_TRUE(indices->SetData(values, sizeof values));
    u32* written = static_cast<u32*>(indices->Lock(true));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(std::memcmp(written, values, sizeof values), 0);
    // Lock(true) is the lock this test writes through; the write is read back after a later
    // Lock(false).
    written[0] = 9;
    indices->Unlock();
    EXPECT_EQ(*static_cast<const u32*>(indices->Lock(false)), 9u);
    indices->Unlock();
    EXPECT_FALSE(indices->SetData(nullptr, 4));
    // 20 bytes is more than the 16-byte index buffer holds.
    EXPECT_FALSE(indices->SetData(values, 20));
    vertices->Release();
    indices->Release();
}

TEST_F(BufferTest, MemoryIsCountedForLiveBuffers)
{
    IVertexBuffer* a = m_renderer->CreateVertexBuffer(BUFFER_STATIC, kPositionColor, 16, 1000);
    IVertexBuffer* b = m_renderer->CreateVertexBuffer(BUFFER_STATIC, kPositionColor, 16, 240);
    IIndexBuffer* indices = m_renderer->CreateIndexBuffer(BUFFER_STATIC, T_USHORT, 64);
    ASSERT_TRUE(a && b && indices);
    // The counts are the byte sizes given at creation, 1000 + 240, whatever the stride.
    EXPECT_EQ(m_renderer->GetVertexBufferMemoryUsage(), 1240u);
    EXPECT_EQ(m_renderer->GetIndexBufferMemoryUsage(), 64u);
    // A matched AddRef and Release leaves the buffer alive, so its memory stays counted until the
    // last Release below.
    a->AddRef();
    a->Release();
    EXPECT_EQ(m_renderer->GetVertexBufferMemoryUsage(), 1240u);
    a->Release();
    EXPECT_EQ(m_renderer->GetVertexBufferMemoryUsage(), 240u);
    indices->Release();
    EXPECT_EQ(m_renderer->GetIndexBufferMemoryUsage(), 0u);
    b->Release();
}

TEST_F(BufferTest, ReleasingBoundBuffersUnbindsThem)
{
    IVertexBuffer* vertices = m_renderer->CreateVertexBuffer(BUFFER_STATIC, kPositionColor, 16, 160);
    IIndexBuffer* indices = m_renderer->CreateIndexBuffer(BUFFER_STATIC, T_USHORT, 64);
    ASSERT_TRUE(vertices && indices);
    m_renderer->SetVertexBuffer(vertices);
    m_renderer->SetIndexBuffer(indices);
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT offset = 0, stride = 0;
    // GetStreamSource adds a reference to the buffer it returns, hence the Release once the stride
    // is checked.
    ASSERT_EQ(Device()->GetStreamSource(0, &stream, &offset, &stride), D3D_OK);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stride, 16u);
    stream->Release();

    // These Releases drop the last references while both buffers are still bound. The renderer
    // must then clear its current buffers and the device's stream 0 and index binding.
    vertices->Release();
    indices->Release();
    EXPECT_EQ(m_renderer->GetCurrentVertexBuffer(), nullptr);
    EXPECT_EQ(m_renderer->GetCurrentIndexBuffer(), nullptr);
    stream = nullptr;
    Device()->GetStreamSource(0, &stream, &offset, &stride);
    EXPECT_EQ(stream, nullptr);
    IDirect3DIndexBuffer9* bound = nullptr;
    Device()->GetIndices(&bound);
    EXPECT_EQ(bound, nullptr);
}

TEST_F(BufferTest, ColourBytes0000FFFFDrawRed)
{
    struct sVertex
    {
        float x, y, z;
        u8 color[4];
    };
    // The corners lie at three times kWidth and kHeight, so the triangle covers the centre pixel
    // read below.
    const sVertex triangle[3] = {
        {-10, -10, 0, {0x00, 0x00, 0xFF, 0xFF}},
        {3.0f * kWidth, -10, 0, {0x00, 0x00, 0xFF, 0xFF}},
        {-10, 3.0f * kHeight, 0, {0x00, 0x00, 0xFF, 0xFF}},
    };
    // sVertex is 16 bytes, matching kPositionColor, so the buffer is 48 bytes for the three
    // vertices.
    IVertexBuffer* buffer = m_renderer->CreateVertexBuffer(BUFFER_STATIC, kPositionColor, sizeof(sVertex),
                                                           sizeof triangle);
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(buffer->SetData(triangle, sizeof triangle));
    m_renderer->SetCullMode(CULL_NONE);
    m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
    m_renderer->SetVertexBuffer(buffer);
    m_renderer->RenderPrimitives(PRIM_TRIANGLES, 0, 3);
    // The back buffer is read before EndFrame, while the drawn frame is still in it.
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    m_renderer->EndFrame();
    ASSERT_FALSE(pixels.empty());
    // D3DCOLOR bytes are stored blue, green, red, alpha, so 00 00 FF FF is opaque red, 0xFFFF0000
    // as ARGB. Near allows small rounding.
    EXPECT_TRUE(Near(At(pixels, kWidth / 2, kHeight / 2), 0xFFFF0000));
    // Unbinding before Release leaves the renderer without a pointer to the freed buffer.
    m_renderer->SetVertexBuffer(nullptr);
    buffer->Release();
}

} // namespace
} // namespace videotest
