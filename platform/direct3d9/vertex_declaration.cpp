/*
 * Holds a vertex declaration's elements and turns element lists and flexible vertex format codes
 * into element vectors. A declaration made with holdsDevice keeps a reference on its device and
 * reports its own destruction to it. The free functions check an application's list, build a list
 * from FVF bits and measure strides, all using DeclTypeSize for element sizes.
 */
#include "vertex_declaration.h"

#include "d3d9_object.h"
#include "device.h"

namespace quorbel::d3d {

// The id comes from the device at construction, so two declarations with equal elements still get
// different ids.
cVertexDeclaration::cVertexDeclaration(cDevice* device, std::vector<D3DVERTEXELEMENT9> elements, bool holdsDevice)
    : m_device(device), m_elements(std::move(elements)), m_holdsDevice(holdsDevice), m_id(device->NextObjectId())
{
    if (m_holdsDevice)
        m_device->AddRef();
}

cVertexDeclaration::~cVertexDeclaration()
{
    if (m_holdsDevice)
    {
        // The device is told before the reference is dropped, so it is still alive for this call.
        m_device->OnDeclarationDestroyed(this);
        m_device->Release();
    }
}

HRESULT cVertexDeclaration::GetDevice(IDirect3DDevice9** device)
{
    return ReturnReference<IDirect3DDevice9>(m_device, device);
}

HRESULT cVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* numElements)
{
    // The count includes the end element, so a caller with N elements must give room for N + 1; a
    // null element array only asks for the count.
    if (!numElements)
        return D3DERR_INVALIDCALL;
    *numElements = static_cast<UINT>(m_elements.size() + 1);
    if (elements)
    {
        for (size_t i = 0; i < m_elements.size(); ++i)
            elements[i] = m_elements[i];
        elements[m_elements.size()] = D3DVERTEXELEMENT9 D3DDECL_END();
    }
    return D3D_OK;
}

// Only stream 0 is searched, and the first match wins when a usage and index repeat.
const D3DVERTEXELEMENT9* cVertexDeclaration::Find(BYTE usage, BYTE usageIndex) const
{
    for (const D3DVERTEXELEMENT9& e : m_elements)
        if (e.Stream == 0 && e.Usage == usage && e.UsageIndex == usageIndex)
            return &e;
    return nullptr;
}

uint32_t DeclTypeSize(BYTE type)
{
    switch (type)
    {
    case D3DDECLTYPE_FLOAT1: return 4;
    case D3DDECLTYPE_FLOAT2: return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    case D3DDECLTYPE_FLOAT4: return 16;
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_UBYTE4N:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_FLOAT16_2: return 4;
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4: return 8;
    // D3DDECLTYPE_UNUSED and unknown types fall here; ReadDeclaration treats 0 as an invalid
    // element.
    default: return 0;
    }
}

bool ReadDeclaration(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>& out)
{
    out.clear();
    if (!elements)
        return false;
    for (int i = 0; i < MAXD3DDECLLENGTH; ++i)
    {
        const D3DVERTEXELEMENT9& e = elements[i];
        // The end element, stream 0xFF with the unused type, stops the read and is not copied into
        // out.
        if (e.Stream == 0xFF && e.Type == D3DDECLTYPE_UNUSED)
            return true;
        if (DeclTypeSize(e.Type) == 0 || e.Usage > D3DDECLUSAGE_SAMPLE)
            return false;
        out.push_back(e);
    }
    // No end element within MAXD3DDECLLENGTH entries is a failure, though out keeps what was read.
    return false;
}

bool DeclarationFromFVF(DWORD fvf, std::vector<D3DVERTEXELEMENT9>& out)
{
    out.clear();
    WORD offset = 0;
    // Each element is placed right after the previous one, so offsets follow the order of the
    // checks below.
    auto add = [&](BYTE type, BYTE usage, BYTE index) {
        out.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
        offset = static_cast<WORD>(offset + DeclTypeSize(type));
    };
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == D3DFVF_XYZ)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
    else if (position == D3DFVF_XYZRHW)
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
    else if (position == D3DFVF_XYZW)
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
    else
        return false;
    if (fvf & D3DFVF_NORMAL)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    if (fvf & D3DFVF_PSIZE)
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
    if (fvf & D3DFVF_DIFFUSE)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    if (fvf & D3DFVF_SPECULAR)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    const DWORD texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD i = 0; i < texCount; ++i)
    {
        static const BYTE kTypes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4,
                                       D3DDECLTYPE_FLOAT1};
        // Two bits per set, starting at bit 16, choose its size: 0 gives FLOAT2, 1 FLOAT3, 2
        // FLOAT4, 3 FLOAT1. Example: XYZ | DIFFUSE | TEX1 gives offsets 0, 12 and 16.
        add(kTypes[(fvf >> (i * 2 + 16)) & 3], D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
    }
    return true;
}

uint32_t FVFStride(DWORD fvf)
{
    std::vector<D3DVERTEXELEMENT9> elements;
    if (!DeclarationFromFVF(fvf, elements))
        return 0;
    uint32_t stride = 0;
    for (const D3DVERTEXELEMENT9& e : elements)
        stride = e.Offset + DeclTypeSize(e.Type);
    return stride;
}

} // namespace quorbel::d3d
