#pragma once
// ID3DXConstantTable: by-name access to the constants of one compiled
// program, written into the program's own constant storage.

#include "d3dx9.h"
#include "hlsl_translator.h"
#include "shader_constants.h"

#include <memory>

namespace quorbel::d3d {

class cD3DXConstantTable final : public ID3DXConstantTable
{
public:
    cD3DXConstantTable(std::shared_ptr<const sTranslation> translation, std::shared_ptr<cShaderConstants> storage);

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

    const cShaderConstants& Storage() const { return *m_storage; }

private:
    ~cD3DXConstantTable() override = default;

    const sConstantInfo* Find(D3DXHANDLE constant) const;
    // Writes up to `count` floats in HLSL order (element by element, row by
    // row); a matrix row is read `sourceRowStride` floats apart.
    void WriteFloats(const sConstantInfo& info, const float* values, uint32_t count, uint32_t sourceRowStride);
    void WriteFloat(uint32_t byteOffset, float value);
    HRESULT SetSampler(const sConstantInfo& info, INT stage);

    std::shared_ptr<const sTranslation> m_translation;
    std::shared_ptr<cShaderConstants> m_storage;
    ULONG m_references = 1;
};

} // namespace quorbel::d3d
