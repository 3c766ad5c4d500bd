#pragma once
// Vertex declarations, also built from flexible vertex formats.

#include "d3d9.h"
#include "d3d9_object.h"

#include <cstdint>
#include <vector>

namespace quorbel::d3d {

class cDevice;

class cVertexDeclaration final : public tRefCounted<IDirect3DVertexDeclaration9>
{
public:
    // elements: without the end element. ownsDevice false for the device's
    // own declarations (made from FVFs), which do not keep it alive.
    cVertexDeclaration(cDevice* device, std::vector<D3DVERTEXELEMENT9> elements, bool holdsDevice);
    ~cVertexDeclaration() override;
    cVertexDeclaration(const cVertexDeclaration&) = delete;
    cVertexDeclaration& operator=(const cVertexDeclaration&) = delete;

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* numElements) override;

    const std::vector<D3DVERTEXELEMENT9>& Elements() const { return m_elements; }
    // Unique per declaration, for the device's input cache.
    uint64_t Id() const { return m_id; }
    // The element with a usage and index in stream 0, null when absent.
    const D3DVERTEXELEMENT9* Find(BYTE usage, BYTE usageIndex) const;

private:
    cDevice* m_device;
    std::vector<D3DVERTEXELEMENT9> m_elements;
    bool m_holdsDevice;
    uint64_t m_id;
};

// Reads the elements up to the end element; false for a list without one
// (within MAXD3DDECLLENGTH) or with an unknown type.
bool ReadDeclaration(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>& out);
// The elements of a flexible vertex format; false for an unsupported one.
bool DeclarationFromFVF(DWORD fvf, std::vector<D3DVERTEXELEMENT9>& out);
// Bytes of one vertex of a flexible vertex format (0 when unsupported).
uint32_t FVFStride(DWORD fvf);
// Bytes of one element of a declaration type.
uint32_t DeclTypeSize(BYTE type);

} // namespace quorbel::d3d
