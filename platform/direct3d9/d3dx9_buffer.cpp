/*
 * Implements the D3DX buffer: a zero-filled vector of words holds the bytes, FromWords and
 * FromText fill it, and Release deletes the object when its count, which starts at one, drops to
 * zero.
 */
#include "d3dx9_buffer.h"

#include <cstring>
#include <new>

namespace quorbel::d3d {

// Rounds up to whole words, so 5 bytes take 2 words while GetBufferSize still reports 5.
cD3DXBuffer::cD3DXBuffer(size_t bytes) : m_words((bytes + 3) / 4, 0), m_bytes(bytes) {}

cD3DXBuffer* cD3DXBuffer::FromWords(const std::vector<uint32_t>& words)
{
    auto* buffer = new cD3DXBuffer(words.size() * 4);
    buffer->m_words = words;
    return buffer;
}

cD3DXBuffer* cD3DXBuffer::FromText(const std::string& text)
{
    auto* buffer = new cD3DXBuffer(text.size() + 1);
    // Copies the terminating zero too, which the size of text.size() + 1 has room for.
    memcpy(buffer->m_words.data(), text.c_str(), text.size() + 1);
    return buffer;
}

ULONG cD3DXBuffer::AddRef()
{
    return ++m_references;
}

ULONG cD3DXBuffer::Release()
{
    const ULONG references = --m_references;
    if (references == 0)
        delete this;
    return references;
}

LPVOID cD3DXBuffer::GetBufferPointer()
{
    return m_words.data();
}

DWORD cD3DXBuffer::GetBufferSize()
{
    return static_cast<DWORD>(m_bytes);
}

} // namespace quorbel::d3d

HRESULT D3DXCreateBuffer(DWORD numBytes, LPD3DXBUFFER* buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = new (std::nothrow) quorbel::d3d::cD3DXBuffer(numBytes);
    // The new buffer carries the caller's single reference; a failed allocation leaves *buffer
    // null.
    return *buffer ? D3D_OK : E_OUTOFMEMORY;
}
