/*
 * Wraps a reference-counted block of bytes stored as 32-bit words, so its pointer is 4-byte
 * aligned; the reported size may be smaller than the storage.
 */
#pragma once
// ID3DXBuffer: a reference-counted block of bytes, 4-byte aligned.

#include "d3dx9.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorbel::d3d {

class cD3DXBuffer final : public ID3DXBuffer
{
public:
    explicit cD3DXBuffer(size_t bytes);
    static cD3DXBuffer* FromWords(const std::vector<uint32_t>& words);
    static cD3DXBuffer* FromText(const std::string& text); // terminated

    ULONG AddRef() override;
    ULONG Release() override;
    LPVOID GetBufferPointer() override;
    DWORD GetBufferSize() override;

private:
    // Private, so only Release can delete the buffer.
    ~cD3DXBuffer() override = default;

    std::vector<uint32_t> m_words;
    size_t m_bytes;
    ULONG m_references = 1;
};

} // namespace quorbel::d3d
