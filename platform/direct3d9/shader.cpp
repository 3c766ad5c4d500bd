/*
 * Adds device reference counting and destruction notice to a translated shader blob; defined here
 * and instantiated only for vertex and pixel shaders.
 */
#include "shader.h"

#include "d3d9_object.h"
#include "device.h"

namespace quorbel::d3d {

template <class tInterface>
tShader<tInterface>::tShader(cDevice* device, sShaderBlob blob)
    : m_device(device), m_blob(std::move(blob)), m_samplers(AcquireShaderSamplers(m_blob))
{
    m_device->AddRef();
}

template <class tInterface>
tShader<tInterface>::~tShader()
{
    m_device->MakeCurrent();
    m_device->OnShaderDestroyed(this, m_blob.programId);
    m_device->Release();
}

template <class tInterface>
HRESULT tShader<tInterface>::GetDevice(IDirect3DDevice9** device)
{
    return ReturnReference<IDirect3DDevice9>(m_device, device);
}

// The template is defined here, so only these two interfaces can be used.
template class tShader<IDirect3DVertexShader9>;
template class tShader<IDirect3DPixelShader9>;

} // namespace quorbel::d3d
