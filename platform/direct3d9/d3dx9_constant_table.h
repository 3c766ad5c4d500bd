#pragma once
// ID3DXConstantTable: by-name access to the constants of one compiled
// program, written into the device's constant registers of the program's
// stage. Sampler stages are kept with the program (shader_constants.h).

#include "d3dx9.h"
#include "hlsl_translator.h"
#include "shader_constants.h"

#include <memory>

namespace quorbel::d3d {

class cD3DXConstantTable final : public ID3DXConstantTable
{
public:
    cD3DXConstantTable(std::shared_ptr<const sTranslation> translation, std::shared_ptr<cShaderSamplers> samplers);

    ULONG AddRef() override;
    ULONG Release() override;

    D3DXHANDLE GetConstantByName(D3DXHANDLE constant, LPCSTR name) override;
    UINT GetSamplerIndex(D3DXHANDLE sampler) override;
    HRESULT SetDefaults(IDirect3DDevice9* device) override;
    HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, LPCVOID data, UINT bytes) override;
    HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value) override;
    HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, INT value) override;
    HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, FLOAT value) override;
    HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant, const FLOAT* values, UINT count) override;
    HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector) override;
    HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) override;

private:
    ~cD3DXConstantTable() override = default;

    const sConstantInfo* Find(D3DXHANDLE constant) const;
    // Writes up to `count` values in HLSL order (element by element, row by
    // row), converted to the constant's base type; a matrix row is read
    // `sourceRowStride` values apart.
    HRESULT WriteValues(IDirect3DDevice9* device, const sConstantInfo& info, const float* values, uint32_t count,
                        uint32_t sourceRowStride);
    HRESULT SetSampler(const sConstantInfo& info, INT stage);

    std::shared_ptr<const sTranslation> m_translation;
    std::shared_ptr<cShaderSamplers> m_samplers;
    ULONG m_references = 1;
};

} // namespace quorbel::d3d
