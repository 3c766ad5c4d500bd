#include "d3dx9_constant_table.h"

#include <algorithm>
#include <cstring>

namespace quorbel::d3d {
namespace {

constexpr INT kMaxSamplerStage = 15;

uint32_t FloatCount(const sConstantInfo& info)
{
    return info.rows * info.columns * info.elements;
}

} // namespace

cD3DXConstantTable::cD3DXConstantTable(std::shared_ptr<const sTranslation> translation,
                                       std::shared_ptr<cShaderConstants> storage)
    : m_translation(std::move(translation)), m_storage(std::move(storage))
{
}

ULONG cD3DXConstantTable::AddRef()
{
    return ++m_references;
}

ULONG cD3DXConstantTable::Release()
{
    const ULONG references = --m_references;
    if (references == 0)
        delete this;
    return references;
}

const sConstantInfo* cD3DXConstantTable::Find(D3DXHANDLE constant) const
{
    if (!constant)
        return nullptr;
    for (const auto& info : m_translation->constants)
        if (info.name.c_str() == constant)
            return &info;
    for (const auto& info : m_translation->constants)
        if (info.name == constant)
            return &info;
    return nullptr;
}

D3DXHANDLE cD3DXConstantTable::GetConstantByName(D3DXHANDLE constant, LPCSTR name)
{
    if (constant || !name)
        return nullptr;
    const sConstantInfo* info = Find(name);
    return info ? info->name.c_str() : nullptr;
}

UINT cD3DXConstantTable::GetSamplerIndex(D3DXHANDLE sampler)
{
    const sConstantInfo* info = Find(sampler);
    if (!info || info->type != eConstantClass::Sampler)
        return static_cast<UINT>(-1);
    return m_storage->SamplerStage(info->sampler);
}

HRESULT cD3DXConstantTable::SetDefaults(IDirect3DDevice9*)
{
    // Initialisers of uniforms are not carried by the translation: defaults are 0.
    return D3D_OK;
}

void cD3DXConstantTable::WriteFloat(uint32_t byteOffset, float value)
{
    m_storage->SetComponents(byteOffset / 16, (byteOffset % 16) / 4, &value, 1);
}

void cD3DXConstantTable::WriteFloats(const sConstantInfo& info, const float* values, uint32_t count,
                                     uint32_t sourceRowStride)
{
    count = std::min(count, FloatCount(info));
    const uint32_t perElement = info.rows * info.columns;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t element = k / perElement, inElement = k % perElement;
        const uint32_t row = inElement / info.columns, column = inElement % info.columns;
        uint32_t offset = info.offset + element * info.arrayStride;
        if (info.type == eConstantClass::Matrix)
            offset += info.columnMajor ? column * info.matrixStride + row * 4 : row * info.matrixStride + column * 4;
        else
            offset += column * 4;
        const uint32_t source = element * info.rows * sourceRowStride + row * sourceRowStride + column;
        WriteFloat(offset, values[source]);
    }
}

HRESULT cD3DXConstantTable::SetSampler(const sConstantInfo& info, INT stage)
{
    if (stage < 0 || stage > kMaxSamplerStage)
        return D3DERR_INVALIDCALL;
    m_storage->SetSamplerStage(info.sampler, static_cast<uint32_t>(stage));
    return D3D_OK;
}

HRESULT cD3DXConstantTable::SetValue(IDirect3DDevice9*, D3DXHANDLE constant, LPCVOID data, UINT bytes)
{
    const sConstantInfo* info = Find(constant);
    if (!info || !data)
        return D3DERR_INVALIDCALL;
    if (info->type == eConstantClass::Sampler) {
        if (bytes < sizeof(INT))
            return D3DERR_INVALIDCALL;
        INT stage = 0;
        memcpy(&stage, data, sizeof(stage));
        return SetSampler(*info, stage);
    }
    // A whole 4x4 matrix given for a smaller single matrix (float4x3,
    // float3x3) is read as SetMatrix reads it.
    const bool fourByFour = info->type == eConstantClass::Matrix && info->elements == 1 && bytes == 16 * sizeof(float);
    const uint32_t count = fourByFour ? 16 : FloatCount(*info);
    if (bytes < count * sizeof(float))
        return D3DERR_INVALIDCALL;
    std::vector<float> values(count);
    memcpy(values.data(), data, count * sizeof(float));
    WriteFloats(*info, values.data(), info->rows * info->columns * info->elements, fourByFour ? 4 : info->columns);
    return D3D_OK;
}

HRESULT cD3DXConstantTable::SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value)
{
    return SetFloat(device, constant, value ? 1.0f : 0.0f);
}

HRESULT cD3DXConstantTable::SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, INT value)
{
    const sConstantInfo* info = Find(constant);
    if (info && info->type == eConstantClass::Sampler)
        return SetSampler(*info, value);
    return SetFloat(device, constant, static_cast<float>(value));
}

HRESULT cD3DXConstantTable::SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, FLOAT value)
{
    return SetFloatArray(device, constant, &value, 1);
}

HRESULT cD3DXConstantTable::SetFloatArray(IDirect3DDevice9*, D3DXHANDLE constant, const FLOAT* values, UINT count)
{
    const sConstantInfo* info = Find(constant);
    if (!info || (!values && count > 0))
        return D3DERR_INVALIDCALL;
    if (info->type == eConstantClass::Sampler)
        return count > 0 ? SetSampler(*info, static_cast<INT>(values[0])) : D3D_OK;
    WriteFloats(*info, values, count, info->columns);
    return D3D_OK;
}

HRESULT cD3DXConstantTable::SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector)
{
    if (!vector)
        return D3DERR_INVALIDCALL;
    const float values[4] = {vector->x, vector->y, vector->z, vector->w};
    const sConstantInfo* info = Find(constant);
    const UINT count = info && info->type != eConstantClass::Matrix ? std::min<UINT>(4, info->columns) : 4;
    return SetFloatArray(device, constant, values, count);
}

HRESULT cD3DXConstantTable::SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix)
{
    const sConstantInfo* info = Find(constant);
    if (!info || !matrix)
        return D3DERR_INVALIDCALL;
    if (info->type != eConstantClass::Matrix)
        return SetFloatArray(device, constant, &matrix->_11, 16);
    WriteFloats(*info, &matrix->_11, info->rows * info->columns, 4);
    return D3D_OK;
}

} // namespace quorbel::d3d
