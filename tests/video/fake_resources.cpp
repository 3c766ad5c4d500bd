/*
 * Creates a managed A8R8G8B8 device texture from the caller's pixel rows, binds it to a device
 * stage while counting binds, and on destruction makes the renderer forget it before the device
 * texture is released.
 */
#include "fake_resources.h"

#include <cstring>

namespace videotest {

cDeviceTexture::cDeviceTexture(IRenderer* renderer, IDirect3DDevice9* device, int width, int height,
                               const u32* argbRowsBottomUp)
    : quorbeltest::cFakeTexture("__memory", width, height), m_renderer(renderer), m_device(device)
{
    // If creation fails, the object still exists with m_texture null: Bind then sets a null
    // texture and the destructor skips Release.
    if (FAILED(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_texture, nullptr)))
        return;
    D3DLOCKED_RECT locked{};
    // If the lock fails, the texture is kept but its contents are left unfilled.
    if (FAILED(m_texture->LockRect(0, &locked, nullptr, 0)))
        return;
    // Rows are uploaded as stored: the first row (the picture's bottom) at v = 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<u8*>(locked.pBits) + y * locked.Pitch, argbRowsBottomUp + y * width, width * 4);
    m_texture->UnlockRect(0);
}

cDeviceTexture::~cDeviceTexture()
{
    // The renderer is told first, so it does not keep this object as a current binding after it is
    // gone.
    m_renderer->ForgetResource(this);
    if (m_texture)
        m_texture->Release();
}

void cDeviceTexture::Bind(int stage)
{
    ++counts.binds;
    m_device->SetTexture(static_cast<DWORD>(stage), m_texture);
}

} // namespace videotest
