/*
 * Holds a translated program blob with its sampler stages, keeping the owning device alive through
 * a reference taken for the shader's lifetime.
 */
#pragma once
// Vertex and pixel shaders: a translated program and the stages its samplers read.

#include "d3d9.h"
#include "d3d9_object.h"
#include "shader_blob.h"
#include "shader_constants.h"

#include <memory>

namespace quorbel::d3d {

class cDevice;

template <class tInterface>
class tShader final : public tRefCounted<tInterface>
{
public:
    tShader(cDevice* device, sShaderBlob blob);
    ~tShader() override;
    tShader(const tShader&) = delete;
    tShader& operator=(const tShader&) = delete;

    HRESULT GetDevice(IDirect3DDevice9** device) override;

    const sShaderBlob& Blob() const { return m_blob; }
    cShaderSamplers& Samplers() { return *m_samplers; }

private:
    // Referenced in the constructor and released in the destructor, so the device outlives the
    // shader.
    cDevice* m_device;
    sShaderBlob m_blob;
    // Shared, not owned: the blob's programId names the sampler stages its constant table also
    // uses.
    std::shared_ptr<cShaderSamplers> m_samplers;
};

using cVertexShader = tShader<IDirect3DVertexShader9>;
using cPixelShader = tShader<IDirect3DPixelShader9>;

} // namespace quorbel::d3d
