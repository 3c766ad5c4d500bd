// Device behaviour apart from drawing: what Get* returns, capabilities and
// hooks, buffers, reference counts, swap chains, mip generation and capture.

#include "d3d9_fixture.h"

#include "support/temp_dir.h"

#include <epoxy/gl.h>
#include <png.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

// Adds nothing to cD3D9Fixture; the distinct name groups the device tests under one prefix.
class D3D9DeviceTest : public cD3D9Fixture
{
};

// Builds an identity matrix with the offset in the fourth row (_41 to _43), where Direct3D's
// row-vector matrices keep translation.
D3DMATRIX Translation(float x, float y, float z)
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.f;
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

TEST_F(D3D9DeviceTest, GetReturnsWhatWasSet)
{
    // A mix of enumerated values and raw numbers, such as a fog colour and a clip-plane mask; each
    // must read back unchanged.
    const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
        {D3DRS_ZFUNC, D3DCMP_GREATER}, {D3DRS_CULLMODE, D3DCULL_CW},     {D3DRS_ALPHAREF, 77},
        {D3DRS_FOGCOLOR, 0xFF123456},  {D3DRS_STENCILREF, 3},            {D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR},
        {D3DRS_LIGHTING, FALSE},       {D3DRS_CLIPPLANEENABLE, 3},       {D3DRS_COLORWRITEENABLE, 5}};
    for (const auto& [state, value] : states)
    {
        ASSERT_EQ(m_device->SetRenderState(state, value), D3D_OK);
        DWORD read = 0;
        ASSERT_EQ(m_device->GetRenderState(state, &read), D3D_OK);
        EXPECT_EQ(read, value) << "render state " << state;
    }
    DWORD value = 0;
    m_device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DZB_TRUE)); // with an automatic depth buffer

    m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADDSIGNED);
    m_device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_ADDSIGNED));
    // Stage 0 was never set, so it keeps the default MODULATE even though stage 1 changed.
    m_device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
    m_device->SetSamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    m_device->GetSamplerState(2, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_CLAMP));

    const D3DMATRIX world = Translation(1, 2, 3);
    m_device->SetTransform(D3DTS_WORLD, &world);
    D3DMATRIX read{};
    m_device->GetTransform(D3DTS_WORLD, &read);
    // The matrix is compared byte for byte, not element by element.
    EXPECT_EQ(std::memcmp(&read, &world, sizeof read), 0);

    const D3DVIEWPORT9 viewport{1, 2, 30, 40, 0.25f, 0.75f};
    ASSERT_EQ(m_device->SetViewport(&viewport), D3D_OK);
    D3DVIEWPORT9 readViewport{};
    m_device->GetViewport(&readViewport);
    // Compared byte for byte, so both float depth bounds must also survive unchanged.
    EXPECT_EQ(std::memcmp(&readViewport, &viewport, sizeof viewport), 0);
    // One pixel wider than the kSize target is refused, rather than clipped.
    const D3DVIEWPORT9 tooLarge{0, 0, kSize + 1, kSize, 0.f, 1.f};
    EXPECT_EQ(m_device->SetViewport(&tooLarge), D3DERR_INVALIDCALL);

    IDirect3DTexture9* texture = MakeTexture(1, 1, {0xFFFFFFFF});
    m_device->SetTexture(3, texture);
    IDirect3DBaseTexture9* readTexture = nullptr;
    // GetTexture adds a reference to what it returns, hence the Release below; the same holds for
    // GetStreamSource further down.
    m_device->GetTexture(3, &readTexture);
    EXPECT_EQ(readTexture, texture);
    readTexture->Release();

    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    // Offset 16 and stride 24 must both come back as given.
    m_device->SetStreamSource(0, buffer, 16, 24);
    IDirect3DVertexBuffer9* readBuffer = nullptr;
    UINT offset = 0, stride = 0;
    m_device->GetStreamSource(0, &readBuffer, &offset, &stride);
    EXPECT_EQ(readBuffer, buffer);
    EXPECT_EQ(offset, 16u);
    EXPECT_EQ(stride, 24u);
    readBuffer->Release();

    // Drawing from memory leaves stream 0 unset, as Direct3D does.
    const sColorVertex triangle[3] = {};
    m_device->SetFVF(kColorFVF);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(sColorVertex));
    m_device->GetStreamSource(0, &readBuffer, &offset, &stride);
    EXPECT_EQ(readBuffer, nullptr);
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(m_device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    m_device->SetIndices(indices);
    const uint16_t triangleIndices[3] = {0, 1, 2};
    // DrawIndexedPrimitiveUP clears the index buffer binding just as the stream is cleared.
    // readIndices is preset to indices, so reading back null proves the call wrote to it.
    m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, triangleIndices, D3DFMT_INDEX16, triangle,
                                     sizeof(sColorVertex));
    IDirect3DIndexBuffer9* readIndices = indices;
    m_device->GetIndices(&readIndices);
    EXPECT_EQ(readIndices, nullptr);
    indices->Release();

    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(m_device->CreateDepthStencilSurface(kSize, kSize, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &depth,
                                                  nullptr),
              D3D_OK);
    // The automatic depth buffer is saved so it can be restored after the test's own one.
    IDirect3DSurface9* original = nullptr;
    m_device->GetDepthStencilSurface(&original);
    ASSERT_EQ(m_device->SetDepthStencilSurface(depth), D3D_OK);
    IDirect3DSurface9* readDepth = nullptr;
    m_device->GetDepthStencilSurface(&readDepth);
    EXPECT_EQ(readDepth, depth);
    readDepth->Release();
    // With no depth surface bound, Get reports NOTFOUND and a depth clear is refused.
    m_device->SetDepthStencilSurface(nullptr);
    EXPECT_EQ(m_device->GetDepthStencilSurface(&readDepth), D3DERR_NOTFOUND);
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.f, 0), D3DERR_INVALIDCALL);
    // Restoring the saved surface keeps the fixture's automatic depth buffer for later tests;
    // Get's reference is released after it is bound again.
    m_device->SetDepthStencilSurface(original);
    original->Release();
    depth->Release();

    // The texture is unbound from stage 3 before the test's last reference is released.
    m_device->SetTexture(3, nullptr);
    texture->Release();
    buffer->Release();
}

TEST_F(D3D9DeviceTest, MultiplyTransformPutsTheGivenMatrixFirst)
{
    const D3DMATRIX current = Translation(1, 0, 0);
    D3DMATRIX scale{};
    scale._11 = scale._22 = scale._33 = 2.f;
    scale._44 = 1.f;
    m_device->SetTransform(D3DTS_VIEW, &current);
    // The new matrix is multiplied on the left: scale times current.
    ASSERT_EQ(m_device->MultiplyTransform(D3DTS_VIEW, &scale), D3D_OK);
    D3DMATRIX result{};
    m_device->GetTransform(D3DTS_VIEW, &result);
    // scale x translation: points are scaled, then moved by 1.
    EXPECT_FLOAT_EQ(result._11, 2.f);
    // If the order were reversed, the translation would also be doubled and _41 would read 2.
    EXPECT_FLOAT_EQ(result._41, 1.f);
}

TEST_F(D3D9DeviceTest, AdapterModes)
{
    D3DDISPLAYMODE current{};
    ASSERT_EQ(m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &current), D3D_OK);
    EXPECT_GT(current.Width, 0u);
    EXPECT_GT(current.Height, 0u);
    EXPECT_EQ(current.Format, D3DFMT_X8R8G8B8);
    // The desktop mode must be X8R8G8B8, and that format must list at least one mode.
    const UINT count = m_d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    ASSERT_GT(count, 0u);
    D3DDISPLAYMODE mode{};
    EXPECT_EQ(m_d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, 0, &mode), D3D_OK);
    EXPECT_GT(mode.Width, 0u);
    // Mode indices run from 0 to count minus 1, so count itself is refused.
    EXPECT_EQ(m_d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, count, &mode), D3DERR_INVALIDCALL);
    // DXT1 is a compressed texture format and lists no display modes.
    EXPECT_EQ(m_d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_DXT1), 0u);
    EXPECT_EQ(m_d3d->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8,
                                            D3DFMT_D24S8),
              D3D_OK);
}

TEST_F(D3D9DeviceTest, CapsAndTheirHooks)
{
    D3DCAPS9 caps{};
    ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.PixelShaderVersion, static_cast<DWORD>(D3DPS_VERSION(2, 0)));
    EXPECT_EQ(caps.VertexShaderVersion, static_cast<DWORD>(D3DVS_VERSION(2, 0)));
    EXPECT_EQ(caps.MaxSimultaneousTextures, 8u);
    // A software rasterizer gets no anisotropic filtering (far too slow there);
    // the sampler's GL level never exceeds the device's cap.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The GL renderer string tells a software rasterizer from hardware, which changes the expected
    // anisotropy cap.
    const bool software = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
    EXPECT_EQ(caps.MaxAnisotropy, software ? 1u : 16u);
    EXPECT_NE(caps.RasterCaps & D3DPRASTERCAPS_ANISOTROPY, 0u);
    // Asks for 16, more than a software device allows, to show the value is clamped to the cap.
    ASSERT_EQ(m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC), D3D_OK);
    ASSERT_EQ(m_device->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 16), D3D_OK);
    // Saves the active unit, reads the sampler bound to unit 0, and restores the unit, so the
    // query does not disturb GL state that the device relies on.
    GLint unit = 0, sampler = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    glActiveTexture(static_cast<GLenum>(unit));
    GLfloat level = 0.f;
    glGetSamplerParameterfv(static_cast<GLuint>(sampler), GL_TEXTURE_MAX_ANISOTROPY, &level);
    EXPECT_EQ(level, static_cast<float>(caps.MaxAnisotropy));
    D3DCAPS9 adapterCaps{};
    ASSERT_EQ(m_d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &adapterCaps), D3D_OK);
    // The adapter reports 16 either way; only the created device's caps take the renderer into
    // account.
    EXPECT_EQ(adapterCaps.MaxAnisotropy, 16u);
    // A null output pointer only asks whether the query type is supported.
    EXPECT_EQ(m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, nullptr), D3D_OK);

    // This hook lowers the capabilities: afterwards the reported pixel shader version is 0 and
    // occlusion queries are refused.
    D3D9TestLimitCaps(false, false);
    ASSERT_EQ(m_d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.PixelShaderVersion, 0u);
    IDirect3DQuery9* query = nullptr;
    EXPECT_EQ(m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), D3DERR_NOTAVAILABLE);
    // A failed CreateQuery leaves the output null.
    EXPECT_EQ(query, nullptr);

    IDirect3DDevice9* none = nullptr;
    // A device without a window is refused, and the output stays null.
    EXPECT_EQ(CreateDevice(nullptr, &none), D3DERR_INVALIDCALL);
    EXPECT_EQ(none, nullptr);
}

TEST_F(D3D9DeviceTest, PresentCountsFramesAndReportsALostDevice)
{
    // The frame counter is zeroed first so that the one Present below is counted alone.
    WinTestResetFrames();
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(WinTestFramesPresented(), 1);
    // While the lost flag is set, Present and TestCooperativeLevel both report a lost device;
    // clearing the flag brings back D3D_OK.
    D3D9TestSetDeviceLost(true);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    D3D9TestSetDeviceLost(false);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(D3D9DeviceTest, BuffersReturnTheirContentsWhenLockedForReading)
{
    struct sCase
    {
        D3DFORMAT format;
        DWORD usage;
    } cases[] = {{D3DFMT_INDEX16, D3DUSAGE_WRITEONLY}, {D3DFMT_INDEX32, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC}};
    for (const sCase& c : cases)
    {
        IDirect3DIndexBuffer9* buffer = nullptr;
        ASSERT_EQ(m_device->CreateIndexBuffer(32, c.usage, c.format, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
        void* data = nullptr;
        // Two separate writes: 8 bytes at offset 8, then 4 bytes at 16 with NOOVERWRITE.
        ASSERT_EQ(buffer->Lock(8, 8, &data, 0), D3D_OK);
        std::memcpy(data, "abcdefgh", 8);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
        ASSERT_EQ(buffer->Lock(16, 4, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
        std::memcpy(data, "wxyz", 4);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
        // Offset 0 with size 0 locks the whole buffer, so the data written is at 8 to 19:
        // "abcdefgh" followed by "wxyz".
        ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(std::memcmp(static_cast<char*>(data) + 8, "abcdefghwxyz", 12), 0);
        buffer->Unlock();
        // 30 plus 8 is 38, past the 32-byte buffer.
        EXPECT_EQ(buffer->Lock(30, 8, &data, 0), D3DERR_INVALIDCALL); // past the end
        buffer->Release();
    }
    IDirect3DIndexBuffer9* wrong = nullptr;
    // A colour format is not an index format.
    EXPECT_EQ(m_device->CreateIndexBuffer(32, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &wrong, nullptr),
              D3DERR_INVALIDCALL);
}

TEST_F(D3D9DeviceTest, IndexedDrawFromBuffers)
{
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    D3DVERTEXELEMENT9 readBack[4];
    UINT count = 0;
    ASSERT_EQ(declaration->GetDeclaration(readBack, &count), D3D_OK);
    // The count includes the D3DDECL_END entry, whose Stream reads 0xFF.
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(readBack[2].Stream, 0xFF);

    // Two unused vertices first: the base vertex index skips them.
    const sColorVertex vertices[6] = {{},
                                      {},
                                      {-1, 1, 0.5f, 0xFF00FF00},
                                      {1, 1, 0.5f, 0xFF00FF00},
                                      {-1, -1, 0.5f, 0xFF00FF00},
                                      {1, -1, 0.5f, 0xFF00FF00}};
    // Two triangles over indices 0 to 3 form a full-screen quad once the base vertex index is
    // added.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(sizeof vertices, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr),
              D3D_OK);
    ASSERT_EQ(m_device->CreateIndexBuffer(sizeof indices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib,
                                          nullptr),
              D3D_OK);
    void* data = nullptr;
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices, sizeof vertices);
    vb->Unlock();
    ib->Lock(0, 0, &data, 0);
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();
    m_device->SetVertexDeclaration(declaration);
    m_device->SetStreamSource(0, vb, 0, sizeof(sColorVertex));
    m_device->SetIndices(ib);
    Clear(0xFF000000);
    // Base vertex 2 makes indices 0 to 3 address vertices 2 to 5; the 4 vertices from 0 and the 2
    // triangles from start index 0 use the first 6 indices.
    ASSERT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 4, 0, 2), D3D_OK);
    EXPECT_TRUE(Near(At(ReadBackBuffer(), 40, 20), 0x00FF00));
    // A partial update without overwriting what was drawn reaches the next draw.
    ASSERT_EQ(vb->Lock(2 * sizeof(sColorVertex), 4 * sizeof(sColorVertex), &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    for (int i = 0; i < 4; ++i)
        static_cast<sColorVertex*>(data)[i].color = 0xFF0000FF;
    vb->Unlock();
    ASSERT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 4, 0, 2), D3D_OK);
    EXPECT_TRUE(Near(At(ReadBackBuffer(), 40, 20), 0x0000FF));
    // Indices or vertices past the end of their buffers draw nothing.
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 4, 3, 2), D3DERR_INVALIDCALL);
    // Base vertex -1 would make index 0 address a vertex before the start of the buffer.
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    // A two-triangle strip starting at vertex 3 needs vertices 3 to 6, one past the 6 in the
    // buffer; starting at 2 uses 2 to 5 and draws.
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 3, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 2), D3D_OK);

    // A new index buffer in place of a released one draws from its own indices.
    ib->Release();
    ASSERT_EQ(m_device->CreateIndexBuffer(sizeof indices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib,
                                          nullptr),
              D3D_OK);
    ib->Lock(0, 0, &data, 0);
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();
    m_device->SetIndices(ib);
    Clear(0xFF000000);
    ASSERT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 4, 0, 2), D3D_OK);
    // Still blue, because the vertex buffer keeps the colours written above.
    EXPECT_TRUE(Near(At(ReadBackBuffer(), 40, 20), 0x0000FF));
    // The stream and indices are unbound before the buffers are released.
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetIndices(nullptr);
    vb->Release();
    ib->Release();
    declaration->Release();

    // An all-zero array of MAXD3DDECLLENGTH plus one elements has no end marker within the allowed
    // length, so it is refused.
    const D3DVERTEXELEMENT9 unterminated[MAXD3DDECLLENGTH + 1] = {};
    IDirect3DVertexDeclaration9* bad = nullptr;
    EXPECT_EQ(m_device->CreateVertexDeclaration(unterminated, &bad), D3DERR_INVALIDCALL);
}

TEST_F(D3D9DeviceTest, ObjectsKeepTheDeviceAlive)
{
    IDirect3DTexture9* texture = MakeTexture(1, 1, {0xFFFFFFFF});
    // The texture, bound to stage 0, holds a reference to the device.
    m_device->SetTexture(0, texture);
    // Releasing the fixture's reference leaves the count above zero, because the texture keeps the
    // device alive.
    EXPECT_GT(m_device->Release(), 0u);
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(texture->GetDevice(&device), D3D_OK);
    EXPECT_EQ(device, m_device);
    // GetDevice added a reference, which is dropped here.
    device->Release();
    // The last reference to the texture takes the device with it.
    EXPECT_EQ(texture->Release(), 0u);
    // The device is gone with the texture's last reference, so the pointer is cleared.
    m_device = nullptr;
}

TEST_F(D3D9DeviceTest, AutomaticMipsFollowLevelZero)
{
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    IDirect3DTexture9* texture = nullptr;
    // Level count 0 with AUTOGENMIPMAP asks for generated mips, and the texture reports only its
    // level 0.
    ASSERT_EQ(m_device->CreateTexture(4, 4, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                      nullptr),
              D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    // Writes a 4x4 checkerboard of a and b into level 0, stepping rows by the locked Pitch.
    auto fill = [&](uint32_t a, uint32_t b) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                    ((x + y) & 1) ? a : b;
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    };
    m_device->SetTexture(0, texture);
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    m_device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    // Texture coordinates 0..64 over 64 pixels: 16 texels a pixel, the 1x1 level.
    const sTexturedVertex quad[4] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                                     {1, 1, 0.5f, 0xFFFFFFFF, 64, 0},
                                     {-1, -1, 0.5f, 0xFFFFFFFF, 0, 64},
                                     {1, -1, 0.5f, 0xFFFFFFFF, 64, 64}};
    m_device->SetFVF(kTexturedFVF);
    // Red and blue alternate in the first fill, so the 1x1 level averages them to about 0x800080.
    // The second, all-green fill shows the smaller levels are rebuilt whenever level 0 changes.
    const std::pair<uint32_t, uint32_t> fills[] = {{0xFFFF0000, 0xFF0000FF}, {0xFF00FF00, 0xFF00FF00}};
    const uint32_t expected[] = {0x800080, 0x00FF00};
    for (int i = 0; i < 2; ++i)
    {
        fill(fills[i].first, fills[i].second);
        Clear(0xFF000000);
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sTexturedVertex));
        // A tolerance of 3 allows for rounding in the averaged colour.
        EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), expected[i], 3)) << "fill " << i;
    }
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(D3D9DeviceTest, CubeTextureFaceByDirection)
{
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    IDirect3DCubeTexture9* cube = nullptr;
    // A single level of 4x4 per face, 16 texels each.
    ASSERT_EQ(m_device->CreateCubeTexture(4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    // Face order follows D3DCUBEMAP_FACES: +X, -X, +Y, -Y, +Z, -Z, one colour each.
    const uint32_t colors[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    for (int face = 0; face < 6; ++face)
    {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0), D3D_OK);
        for (int i = 0; i < 16; ++i)
            static_cast<uint32_t*>(locked.pBits)[i] = colors[face];
        ASSERT_EQ(cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0), D3D_OK);
    }
    m_device->SetTexture(0, cube);
    struct sCubeVertex
    {
        float x, y, z;
        float u, v, w;
    };
    // TEXCOORDSIZE3 makes the first coordinate set three floats, a direction into the cube.
    m_device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
    // Each direction points at the face with the same index, so face i must draw colours[i].
    const float directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face)
    {
        const float* d = directions[face];
        // Every vertex carries the same direction, so the whole quad samples the one face.
        const sCubeVertex quad[4] = {{-1, 1, 0.5f, d[0], d[1], d[2]},
                                     {1, 1, 0.5f, d[0], d[1], d[2]},
                                     {-1, -1, 0.5f, d[0], d[1], d[2]},
                                     {1, -1, 0.5f, d[0], d[1], d[2]}};
        Clear(0xFF000000);
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sCubeVertex));
        EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), colors[face])) << "face " << face;
    }
    m_device->SetTexture(0, nullptr);
    cube->Release();
}

TEST_F(D3D9DeviceTest, AdditionalSwapChainPresentsAnotherWindow)
{
    // A 32x16 popup in the test window class.
    HWND other = CreateWindowEx(0, "d3d9test", "other", WS_POPUP, 0, 0, 32, 16, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = other;
    IDirect3DSwapChain9* chain = nullptr;
    // Back buffer sizes left at 0 are filled in from the window, so they come out as 32 by 16.
    ASSERT_EQ(m_device->CreateAdditionalSwapChain(&pp, &chain), D3D_OK);
    EXPECT_EQ(pp.BackBufferWidth, 32u);
    EXPECT_EQ(pp.BackBufferHeight, 16u);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    IDirect3DSurface9* original = nullptr;
    m_device->GetRenderTarget(0, &original);
    ASSERT_EQ(m_device->SetRenderTarget(0, back), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.f, 0), D3D_OK);
    const std::vector<uint32_t> pixels = ReadSurface(back);
    ASSERT_EQ(pixels.size(), 32u * 16u);
    // Index 31 plus 15 times 32 is x 31, y 15, the last pixel of the 32-wide surface.
    EXPECT_TRUE(Near(pixels[31 * 1 + 15 * 32], 0x00FF00));
    WinTestResetFrames();
    // Presenting the extra chain counts as a frame, just as the device's own Present does.
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
    EXPECT_EQ(WinTestFramesPresented(), 1);
    m_device->SetRenderTarget(0, original);
    original->Release();
    back->Release();
    chain->Release();
    DestroyWindow(other);
}

TEST_F(D3D9DeviceTest, PresentCapturesFramesAsPNG)
{
    testsupport::TempDir temp;
    const std::filesystem::path folder = temp.Path() / "frames";
    // The capture variables are read when the device is created, then unset so that later devices
    // do not capture.
    setenv("QUORBEL_CAPTURE", folder.c_str(), 1);
    setenv("QUORBEL_CAPTURE_EVERY", "2", 1);
    IDirect3DDevice9* device = nullptr;
    const HRESULT hr = CreateDevice(m_window, &device);
    unsetenv("QUORBEL_CAPTURE");
    unsetenv("QUORBEL_CAPTURE_EVERY");
    ASSERT_EQ(hr, D3D_OK);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.f, 0);
    const sColorVertex quad[4] = {
        {-1, 1, 0.5f, 0xFFFF0000}, {0, 1, 0.5f, 0xFFFF0000}, {-1, 0, 0.5f, 0xFFFF0000}, {0, 0, 0.5f, 0xFFFF0000}};
    device->SetFVF(kColorFVF);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sColorVertex));
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device->Release();
    // With every 2, frame 1 is skipped and frame 2 is saved; file names carry the frame number in
    // six digits.
    EXPECT_FALSE(std::filesystem::exists(folder / "frame_000001.png"));
    const std::string file = (folder / "frame_000002.png").string();
    ASSERT_TRUE(std::filesystem::exists(file));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, file.c_str()), 0);
    EXPECT_EQ(image.width, static_cast<png_uint_32>(kSize));
    EXPECT_EQ(image.height, static_cast<png_uint_32>(kSize));
    image.format = PNG_FORMAT_RGB;
    // Read as packed RGB, 3 bytes a pixel, kSize per row.
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * kSize + x) * 3];
        // Packs a pixel as 0xRRGGBB so that it compares with Near like the back buffer reads.
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    EXPECT_TRUE(Near(pixel(4, 4), 0xFF0000)); // the red quarter is at the top left
    EXPECT_TRUE(Near(pixel(60, 60), 0x0000FF));
}

TEST_F(D3D9DeviceTest, AFrameThatCannotBeSavedIsReportedOnceWithTheReason)
{
    testsupport::TempDir temp;
    // A regular file where a folder of the path should be makes saving fail with ENOTDIR.
    testsupport::WriteFileBytes(temp.Path() / "file", "a file, not a folder");
    const std::filesystem::path folder = temp.Path() / "file/frames";
    setenv("QUORBEL_CAPTURE", folder.c_str(), 1);
    IDirect3DDevice9* device = nullptr;
    const HRESULT hr = CreateDevice(m_window, &device);
    unsetenv("QUORBEL_CAPTURE");
    ASSERT_EQ(hr, D3D_OK);
    testing::internal::CaptureStderr();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Two failed frames, yet the expected stderr holds a single line, for frame 1.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const std::string said = testing::internal::GetCapturedStderr();
    device->Release();
    // Without the every variable, frame 1 is already captured, so it is the first that fails.
    EXPECT_EQ(said, "Direct3D 9: cannot write frame capture '" + (folder / "frame_000001.png").string() +
                        "': " + std::strerror(ENOTDIR) + "\n");
}

TEST_F(D3D9DeviceTest, ResetResizesTheBackBufferAndRestoresDefaults)
{
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferWidth = 32;
    pp.BackBufferHeight = 24;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;

    // Any resource of the default pool stands in the way; managed ones do not.
    IDirect3DTexture9* managed = MakeTexture(1, 1, {0xFFFFFFFF});
    const std::function<IUnknown*()> defaultPool[] = {
        [&]() -> IUnknown* {
            IDirect3DTexture9* t = nullptr;
            m_device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr);
            return t;
        },
        [&]() -> IUnknown* {
            IDirect3DSurface9* t = nullptr;
            m_device->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &t, nullptr);
            return t;
        },
        [&]() -> IUnknown* {
            IDirect3DSurface9* t = nullptr;
            m_device->CreateDepthStencilSurface(4, 4, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, FALSE, &t, nullptr);
            return t;
        },
        [&]() -> IUnknown* {
            IDirect3DVertexBuffer9* t = nullptr;
            m_device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &t, nullptr);
            return t;
        },
    };
    // Each resource in the default pool is created alone; while it lives Reset fails, and it is
    // released before the next one.
    for (size_t i = 0; i < std::size(defaultPool); ++i)
    {
        IUnknown* resource = defaultPool[i]();
        ASSERT_NE(resource, nullptr) << i;
        EXPECT_EQ(m_device->Reset(&pp), D3DERR_INVALIDCALL) << i;
        resource->Release();
    }
    managed->Release();
    // With no default-pool resource left, Reset succeeds.
    ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 24u);
    back->Release();
    DWORD cull = 0;
    m_device->GetRenderState(D3DRS_CULLMODE, &cull);
    // Reset restored the default cull mode, CCW, in place of the NONE set at the start.
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
    D3DVIEWPORT9 viewport{};
    m_device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 32u);
    // The depth clear succeeds, because Reset created the D16 depth buffer it asked for.
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.f, 0), D3D_OK);

    D3DGAMMARAMP ramp{};
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(i * 128);
    m_device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
    D3DGAMMARAMP read{};
    m_device->GetGammaRamp(0, &read);
    EXPECT_EQ(read.green[255], ramp.green[255]);
}

TEST_F(D3D9DeviceTest, FormatsReadAsDirect3DDefinesThem)
{
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // X8R8G8B8: the stored alpha byte is ignored and reads as 1.
    IDirect3DTexture9* opaque = MakeTexture(1, 1, {0x00FF0000}, D3DFMT_X8R8G8B8);
    m_device->SetTexture(0, opaque);
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    m_device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    Clear(0xFF000000);
    DrawQuad(0xFFFFFFFF);
    EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), 0xFF0000));
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);

    // R32F: a render target with one float channel; green and blue read as 1.
    IDirect3DTexture9* single = nullptr;
    ASSERT_EQ(m_device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT, &single,
                                      nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    single->GetSurfaceLevel(0, &surface);
    IDirect3DSurface9* back = nullptr;
    m_device->GetRenderTarget(0, &back);
    m_device->SetRenderTarget(0, surface);
    m_device->SetTexture(0, nullptr);
    // With no texture bound, the quad writes its own colour; only red, 0x40 or 0.25, is kept by
    // the one R32F channel.
    DrawQuad(0x80400000);
    m_device->SetRenderTarget(0, back);
    m_device->SetTexture(0, single);
    Clear(0xFF000000);
    DrawQuad(0xFFFFFFFF);
    // Red 0x40 read from the float channel, and green and blue read as 1.
    EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), 0x40FFFF));
    m_device->SetTexture(0, nullptr);
    surface->Release();
    back->Release();
    single->Release();
    opaque->Release();

    // 16-bit formats, read back as locked and sampled as Direct3D defines them.
    struct sSixteen
    {
        D3DFORMAT format;
        uint16_t texel;
        uint32_t colour; // sampled, A8R8G8B8
    } sixteen[] = {
        {D3DFMT_A1R5G5B5, 0x7C00, 0x00FF0000}, // alpha 0: blended away below
        {D3DFMT_A1R5G5B5, 0x83E0, 0xFF00FF00},
        {D3DFMT_X1R5G5B5, 0x001F, 0xFF0000FF}, // no alpha: opaque
        {D3DFMT_A4R4G4B4, 0x8F80, 0x88FF8800},
        {D3DFMT_A8L8, 0x8040, 0x80404040},
    };
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (const sSixteen& c : sixteen)
    {
        SCOPED_TRACE(c.format);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(m_device->CreateTexture(2, 1, 1, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // Two 16-bit texels make a 4-byte row.
        EXPECT_EQ(locked.Pitch, 4);
        const uint16_t texels[2] = {c.texel, c.texel};
        std::memcpy(locked.pBits, texels, sizeof texels);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Locking for reading returns the raw texels exactly as they were written.
        EXPECT_EQ(std::memcmp(locked.pBits, texels, sizeof texels), 0);
        texture->UnlockRect(0);
        m_device->SetTexture(0, texture);
        Clear(0xFF000000);
        DrawQuad(0xFFFFFFFF);
        // Over black: the colour times its alpha.
        const float alpha = static_cast<float>(c.colour >> 24) / 255.f;
        uint32_t expected = 0;
        for (int shift = 0; shift < 24; shift += 8)
            expected |= static_cast<uint32_t>(((c.colour >> shift) & 0xFF) * alpha + 0.5f) << shift;
        EXPECT_TRUE(Near(At(ReadBackBuffer(), 32, 32), expected, 3));
        m_device->SetTexture(0, nullptr);
        texture->Release();
    }
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);

    // Luminance and alpha formats are no render targets.
    IDirect3DTexture9* none = nullptr;
    // A8L8 is refused as a render target, and L8 is reported unavailable, while A4R4G4B4 is
    // accepted.
    EXPECT_EQ(m_device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8L8, D3DPOOL_DEFAULT, &none, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(m_d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET,
                                       D3DRTYPE_TEXTURE, D3DFMT_L8),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(m_d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET,
                                       D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4),
              D3D_OK);
}

TEST_F(D3D9DeviceTest, DeviceOutlivesItsWindow)
{
    IDirect3DTexture9* texture = MakeTexture(1, 1, {0xFFFFFFFF});
    // The device's window is destroyed first, and the pointer is cleared to match.
    ASSERT_TRUE(DestroyWindow(m_window));
    m_window = nullptr;
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.f, 0), D3D_OK);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Rendering and Present still work with no window, and the back buffer keeps the cleared
    // green.
    EXPECT_TRUE(Near(At(ReadBackBuffer(), 1, 1), 0x00FF00));
    texture->Release();
}

TEST_F(D3D9DeviceTest, ColorFillAndStretchRect)
{
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(m_device->CreateRenderTarget(kSize / 2, kSize / 2, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                           &target, nullptr),
              D3D_OK);
    // Covers the top-left 8x4 pixels of the half-size target.
    const RECT topLeft{0, 0, 8, 4};
    ASSERT_EQ(m_device->ColorFill(target, nullptr, 0xFF0000FF), D3D_OK);
    ASSERT_EQ(m_device->ColorFill(target, &topLeft, 0xFFFF0000), D3D_OK);
    std::vector<uint32_t> pixels = ReadSurface(target);
    // At is given the target's width of kSize/2; pixel 7,3 is the last one inside the red fill,
    // while 8,3 and 7,4 lie just past it.
    EXPECT_TRUE(Near(At(pixels, 7, 3, kSize / 2), 0xFF0000));
    EXPECT_TRUE(Near(At(pixels, 8, 3, kSize / 2), 0x0000FF));
    EXPECT_TRUE(Near(At(pixels, 7, 4, kSize / 2), 0x0000FF));

    // The whole small target stretched over the back buffer keeps its orientation.
    IDirect3DSurface9* back = nullptr;
    m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // Stretching kSize/2 to kSize doubles every pixel, so the red block covers 16x8 at the top
    // left. That puts 14,6 inside it, while 17,6 and 14,9 fall outside.
    ASSERT_EQ(m_device->StretchRect(target, nullptr, back, nullptr, D3DTEXF_POINT), D3D_OK);
    pixels = ReadBackBuffer();
    EXPECT_TRUE(Near(At(pixels, 14, 6), 0xFF0000));
    EXPECT_TRUE(Near(At(pixels, 17, 6), 0x0000FF));
    EXPECT_TRUE(Near(At(pixels, 14, 9), 0x0000FF));
    const RECT outside{0, 0, kSize, kSize};
    // A rect of kSize by kSize is larger than the half-size target, so the fill is refused.
    EXPECT_EQ(m_device->ColorFill(target, &outside, 0), D3DERR_INVALIDCALL);
    back->Release();
    target->Release();
}

} // namespace
