/*
 * Maps D3DX constant-table calls onto a translated program's constant layout. Each setter finds
 * the constant's sConstantInfo, by handle address or by name. Unless the constant is a sampler,
 * its floats go to WriteValues, which reads the affected registers of the program's stage from the
 * device, patches the packed components and writes them back. Sampler constants bypass the device
 * and set the stage in the cShaderSamplers shared with the program. The typed setters chain down
 * to SetFloatArray, while SetValue and SetMatrix choose the source row stride that describes their
 * data layout.
 */
#include "d3dx9_constant_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorbel::d3d {
namespace {

constexpr INT kMaxSamplerStage = 15;

// Number of float components; a float4x3[2] has 4 * 3 * 2 = 24.
uint32_t FloatCount(const sConstantInfo& info)
{
    return info.rows * info.columns * info.elements;
}

// A value as the constant's base type stores it (int and bool in float registers).
float Converted(float value, eHlslBaseType type)
{
    // Rounds half away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
    if (type == eHlslBaseType::Int)
        return static_cast<float>(std::lround(value));
    if (type == eHlslBaseType::Bool)
        return value != 0.0f ? 1.0f : 0.0f;
    return value;
}

} // namespace

cD3DXConstantTable::cD3DXConstantTable(std::shared_ptr<const sTranslation> translation,
                                       std::shared_ptr<cShaderSamplers> samplers)
    : m_translation(std::move(translation)), m_samplers(std::move(samplers))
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

// Handles from GetConstantByName are the stored name pointers and are matched by address first;
// any other string is then compared by content, so plain names also work as handles.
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
    // The handle points into the translation, which this table keeps alive through its shared
    // pointer.
    return info ? info->name.c_str() : nullptr;
}

UINT cD3DXConstantTable::GetSamplerIndex(D3DXHANDLE sampler)
{
    const sConstantInfo* info = Find(sampler);
    if (!info || info->type != eConstantClass::Sampler)
        return static_cast<UINT>(-1);
    return m_samplers->Stage(info->sampler);
}

HRESULT cD3DXConstantTable::SetDefaults(IDirect3DDevice9* device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    for (const auto& info : m_translation->constants) {
        if (info.defaults.empty())
            continue;
        // A single value initialises every component ("float4 v = 1;").
        std::vector<float> values = info.defaults;
        if (values.size() == 1)
            values.assign(FloatCount(info), values[0]);
        // Stops at the first failing write; constants written before it keep their new values.
        const HRESULT hr = WriteValues(device, info, values.data(), static_cast<uint32_t>(values.size()), info.columns);
        if (FAILED(hr))
            return hr;
    }
    return D3D_OK;
}

HRESULT cD3DXConstantTable::WriteValues(IDirect3DDevice9* device, const sConstantInfo& info, const float* values,
                                        uint32_t count, uint32_t sourceRowStride)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    // Extra values are ignored, and a short array writes only the leading components, leaving the
    // rest of the registers as they were.
    count = std::min(count, FloatCount(info));
    if (count == 0)
        return D3D_OK;
    // Byte offset of every value, then the registers they fall in, read,
    // changed and written back as one range.
    std::vector<uint32_t> offsets(count);
    const uint32_t perElement = info.rows * info.columns;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t element = k / perElement, inElement = k % perElement;
        const uint32_t row = inElement / info.columns, column = inElement % info.columns;
        uint32_t offset = info.offset + element * info.arrayStride;
        if (info.type == eConstantClass::Matrix)
            offset += info.columnMajor ? column * info.matrixStride + row * 4 : row * info.matrixStride + column * 4;
        else
            offset += column * 4;
        offsets[k] = offset;
    }
    const auto [low, high] = std::minmax_element(offsets.begin(), offsets.end());
    // Registers are 16 bytes wide. A float3 at byte offset 32 gives offsets 32, 36 and 40, so
    // first = 2, registers = 1, and the values land in data[0..2].
    const UINT first = *low / 16, registers = *high / 16 - first + 1;
    std::vector<float> data(static_cast<size_t>(registers) * 4);
    const bool vertex = m_translation->blob.stage == eShaderStage::Vertex;
    // Reading first keeps the components of these registers that belong to other constants,
    // because the compiler may pack a scalar beside another constant.
    HRESULT hr = vertex ? device->GetVertexShaderConstantF(first, data.data(), registers)
                        : device->GetPixelShaderConstantF(first, data.data(), registers);
    if (FAILED(hr))
        return hr;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t element = k / perElement, inElement = k % perElement;
        const uint32_t row = inElement / info.columns, column = inElement % info.columns;
        // Index into the caller's data using its own row stride; with SetMatrix's stride of 4 on a
        // float4x3, row 2 column 1 reads values[9].
        const uint32_t source = element * info.rows * sourceRowStride + row * sourceRowStride + column;
        data[offsets[k] / 4 - first * 4] = Converted(values[source], info.baseType);
    }
    return vertex ? device->SetVertexShaderConstantF(first, data.data(), registers)
                  : device->SetPixelShaderConstantF(first, data.data(), registers);
}

HRESULT cD3DXConstantTable::SetSampler(const sConstantInfo& info, INT stage)
{
    // Only stages 0 to 15 are accepted; the stage is kept with the program's samplers, so no
    // device is involved.
    if (stage < 0 || stage > kMaxSamplerStage)
        return D3DERR_INVALIDCALL;
    m_samplers->SetStage(info.sampler, static_cast<uint32_t>(stage));
    return D3D_OK;
}

HRESULT cD3DXConstantTable::SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, LPCVOID data, UINT bytes)
{
    const sConstantInfo* info = Find(constant);
    if (!info || !data)
        return D3DERR_INVALIDCALL;
    if (info->type == eConstantClass::Sampler) {
        // The stage is read from the first INT of the data.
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
    // int and bool constants take INT and BOOL values, float ones FLOAT values.
    std::vector<float> values(count);
    if (info->baseType == eHlslBaseType::Float) {
        memcpy(values.data(), data, count * sizeof(float));
    } else {
        // INT and BOOL data are first converted to float; WriteValues then rounds ints and maps
        // bools to 0 or 1.
        std::vector<INT> integers(count);
        memcpy(integers.data(), data, count * sizeof(INT));
        std::copy(integers.begin(), integers.end(), values.begin());
    }
    return WriteValues(device, *info, values.data(), info->rows * info->columns * info->elements,
                       fourByFour ? 4 : info->columns);
}

HRESULT cD3DXConstantTable::SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value)
{
    return SetFloat(device, constant, value ? 1.0f : 0.0f);
}

HRESULT cD3DXConstantTable::SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, INT value)
{
    const sConstantInfo* info = Find(constant);
    // Samplers are caught here so the stage reaches SetSampler as the exact integer.
    if (info && info->type == eConstantClass::Sampler)
        return SetSampler(*info, value);
    return SetFloat(device, constant, static_cast<float>(value));
}

HRESULT cD3DXConstantTable::SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, FLOAT value)
{
    return SetFloatArray(device, constant, &value, 1);
}

HRESULT cD3DXConstantTable::SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant, const FLOAT* values,
                                          UINT count)
{
    const sConstantInfo* info = Find(constant);
    if (!info || (!values && count > 0))
        return D3DERR_INVALIDCALL;
    if (info->type == eConstantClass::Sampler)
        return count > 0 ? SetSampler(*info, static_cast<INT>(values[0])) : D3D_OK;
    return WriteValues(device, *info, values, count, info->columns);
}

HRESULT cD3DXConstantTable::SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector)
{
    if (!vector)
        return D3DERR_INVALIDCALL;
    const float values[4] = {vector->x, vector->y, vector->z, vector->w};
    const sConstantInfo* info = Find(constant);
    // Scalars and vectors take only their own width, so a float2 takes x and y; matrices and
    // unknown names pass all four, and an unknown name then fails in SetFloatArray.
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
    // Row stride 4 matches the D3DXMATRIX storage, so a float3x3 takes the upper-left 3x3 block.
    return WriteValues(device, *info, &matrix->_11, info->rows * info->columns, 4);
}

} // namespace quorbel::d3d
