/*
 * Both wrappers keep their own reference count, starting at 1, and have a private destructor, so
 * only Release can delete them; on their last Release they give up their one reference to the
 * wrapped object. Each call is recorded before it is forwarded, so a call that fails still shows
 * in the log. Only numeric arguments are recorded, never pointers or handles. The cDeviceCallLog
 * is borrowed, not owned, so it must outlive every wrapper, including devices made through
 * cRecordingDirect3D9::CreateDevice, which write to the same log.
 */
#pragma once
// A Direct3D 9 object and device that forward every call to the real ones and
// record each call's name with its plain value arguments, so tests can count
// what reaches the device.

#include <d3d9.h>

#include <string>
#include <vector>

// One recorded call: its name and its numeric arguments in parameter order, widened to double.
// Double holds every 32-bit unsigned value and every float exactly, so recorded values compare
// exactly.
struct sDeviceCall
{
    std::string name;
    std::vector<double> args;
};

// Append-only list of calls, filled by the wrappers and read by tests; Clear empties it, so a
// later Count sees only the calls made after that point.
class cDeviceCallLog
{
public:
    // The initializer list is copied into the vector, so the recorded arguments outlive the call.
    void Record(const char* name, std::initializer_list<double> args) { m_calls.push_back({name, args}); }
    void Clear() { m_calls.clear(); }
    const std::vector<sDeviceCall>& Calls() const { return m_calls; }
    // Calls of that name (whose leading arguments equal `args`, when given).
    int Count(const std::string& name, std::initializer_list<double> args = {}) const;

private:
    std::vector<sDeviceCall> m_calls;
};

class cRecordingDevice final : public IDirect3DDevice9
{
public:
    // Takes over one reference to inner without AddRef: the wrapper starts at a count of 1 and
    // hands that single reference back when its own count reaches zero.
    cRecordingDevice(IDirect3DDevice9* inner, cDeviceCallLog* log) : m_inner(inner), m_log(log) {}

    // Counts only the wrapper's references; the inner device keeps the one reference the wrapper
    // took over.
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;

    // Each forwarding method records its name and chosen arguments first, then returns whatever
    // the real device returns, unchanged.
    HRESULT TestCooperativeLevel() override
    {
        m_log->Record("TestCooperativeLevel", {});
        return m_inner->TestCooperativeLevel();
    }
    UINT GetAvailableTextureMem() override
    {
        m_log->Record("GetAvailableTextureMem", {});
        return m_inner->GetAvailableTextureMem();
    }
    HRESULT EvictManagedResources() override
    {
        m_log->Record("EvictManagedResources", {});
        return m_inner->EvictManagedResources();
    }
    HRESULT GetDirect3D(IDirect3D9** d3d9) override
    {
        m_log->Record("GetDirect3D", {});
        return m_inner->GetDirect3D(d3d9);
    }
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override
    {
        m_log->Record("GetDeviceCaps", {});
        return m_inner->GetDeviceCaps(caps);
    }
    // Only the swap chain index is kept; the mode is written through a pointer and is not
    // recorded.
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override
    {
        m_log->Record("GetDisplayMode", {static_cast<double>(swapChain)});
        return m_inner->GetDisplayMode(swapChain, mode);
    }
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override
    {
        m_log->Record("GetCreationParameters", {});
        return m_inner->GetCreationParameters(parameters);
    }
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* presentationParameters, IDirect3DSwapChain9** swapChain) override
    {
        m_log->Record("CreateAdditionalSwapChain", {});
        return m_inner->CreateAdditionalSwapChain(presentationParameters, swapChain);
    }
    HRESULT GetSwapChain(UINT swapChain, IDirect3DSwapChain9** result) override
    {
        m_log->Record("GetSwapChain", {static_cast<double>(swapChain)});
        return m_inner->GetSwapChain(swapChain, result);
    }
    UINT GetNumberOfSwapChains() override
    {
        m_log->Record("GetNumberOfSwapChains", {});
        return m_inner->GetNumberOfSwapChains();
    }
    HRESULT Reset(D3DPRESENT_PARAMETERS* presentationParameters) override
    {
        m_log->Record("Reset", {});
        return m_inner->Reset(presentationParameters);
    }
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride, const void* dirtyRegion) override
    {
        m_log->Record("Present", {});
        return m_inner->Present(sourceRect, destRect, destWindowOverride, dirtyRegion);
    }
    // Three numbers are recorded in parameter order, so Count("GetBackBuffer", {0, 0}) matches
    // back buffer 0 of swap chain 0 whatever its type.
    HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** backBufferSurface) override
    {
        m_log->Record("GetBackBuffer", {static_cast<double>(swapChain), static_cast<double>(backBuffer), static_cast<double>(type)});
        return m_inner->GetBackBuffer(swapChain, backBuffer, type, backBufferSurface);
    }
    // Methods returning void still record first and then forward; there is no result to pass back.
    void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override
    {
        m_log->Record("SetGammaRamp", {static_cast<double>(swapChain), static_cast<double>(flags)});
        m_inner->SetGammaRamp(swapChain, flags, ramp);
    }
    void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) override
    {
        m_log->Record("GetGammaRamp", {static_cast<double>(swapChain)});
        m_inner->GetGammaRamp(swapChain, ramp);
    }
    // Six numbers, width first; the out-pointer and shared handle are left out, so
    // Count("CreateTexture", {256, 256}) matches on size alone.
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* sharedHandle) override
    {
        m_log->Record("CreateTexture", {static_cast<double>(width), static_cast<double>(height), static_cast<double>(levels), static_cast<double>(usage), static_cast<double>(format), static_cast<double>(pool)});
        return m_inner->CreateTexture(width, height, levels, usage, format, pool, texture, sharedHandle);
    }
    HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DCubeTexture9** cubeTexture, HANDLE* sharedHandle) override
    {
        m_log->Record("CreateCubeTexture", {static_cast<double>(edgeLength), static_cast<double>(levels), static_cast<double>(usage), static_cast<double>(format), static_cast<double>(pool)});
        return m_inner->CreateCubeTexture(edgeLength, levels, usage, format, pool, cubeTexture, sharedHandle);
    }
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** vertexBuffer, HANDLE* sharedHandle) override
    {
        m_log->Record("CreateVertexBuffer", {static_cast<double>(length), static_cast<double>(usage), static_cast<double>(fvf), static_cast<double>(pool)});
        return m_inner->CreateVertexBuffer(length, usage, fvf, pool, vertexBuffer, sharedHandle);
    }
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle) override
    {
        m_log->Record("CreateIndexBuffer", {static_cast<double>(length), static_cast<double>(usage), static_cast<double>(format), static_cast<double>(pool)});
        return m_inner->CreateIndexBuffer(length, usage, format, pool, indexBuffer, sharedHandle);
    }
    // The lockable BOOL is recorded as 0 or 1 after the multisample type and quality.
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, DWORD multisampleQuality, BOOL lockable, IDirect3DSurface9** surface, HANDLE* sharedHandle) override
    {
        m_log->Record("CreateRenderTarget", {static_cast<double>(width), static_cast<double>(height), static_cast<double>(format), static_cast<double>(multiSample), static_cast<double>(multisampleQuality), static_cast<double>(lockable)});
        return m_inner->CreateRenderTarget(width, height, format, multiSample, multisampleQuality, lockable, surface, sharedHandle);
    }
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, DWORD multisampleQuality, BOOL discard, IDirect3DSurface9** surface, HANDLE* sharedHandle) override
    {
        m_log->Record("CreateDepthStencilSurface", {static_cast<double>(width), static_cast<double>(height), static_cast<double>(format), static_cast<double>(multiSample), static_cast<double>(multisampleQuality), static_cast<double>(discard)});
        return m_inner->CreateDepthStencilSurface(width, height, format, multiSample, multisampleQuality, discard, surface, sharedHandle);
    }
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, IDirect3DSurface9** surface, HANDLE* sharedHandle) override
    {
        m_log->Record("CreateOffscreenPlainSurface", {static_cast<double>(width), static_cast<double>(height), static_cast<double>(format), static_cast<double>(pool)});
        return m_inner->CreateOffscreenPlainSurface(width, height, format, pool, surface, sharedHandle);
    }
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) override
    {
        m_log->Record("GetRenderTargetData", {});
        return m_inner->GetRenderTargetData(renderTarget, destSurface);
    }
    HRESULT StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect, IDirect3DSurface9* destSurface, const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override
    {
        m_log->Record("StretchRect", {static_cast<double>(filter)});
        return m_inner->StretchRect(sourceSurface, sourceRect, destSurface, destRect, filter);
    }
    // The D3DCOLOR is kept as one packed number, not split into channels.
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override
    {
        m_log->Record("ColorFill", {static_cast<double>(color)});
        return m_inner->ColorFill(surface, rect, color);
    }
    HRESULT SetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9* renderTarget) override
    {
        m_log->Record("SetRenderTarget", {static_cast<double>(renderTargetIndex)});
        return m_inner->SetRenderTarget(renderTargetIndex, renderTarget);
    }
    HRESULT GetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9** renderTarget) override
    {
        m_log->Record("GetRenderTarget", {static_cast<double>(renderTargetIndex)});
        return m_inner->GetRenderTarget(renderTargetIndex, renderTarget);
    }
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* newZStencil) override
    {
        m_log->Record("SetDepthStencilSurface", {});
        return m_inner->SetDepthStencilSurface(newZStencil);
    }
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** zStencilSurface) override
    {
        m_log->Record("GetDepthStencilSurface", {});
        return m_inner->GetDepthStencilSurface(zStencilSurface);
    }
    HRESULT BeginScene() override
    {
        m_log->Record("BeginScene", {});
        return m_inner->BeginScene();
    }
    HRESULT EndScene() override
    {
        m_log->Record("EndScene", {});
        return m_inner->EndScene();
    }
    // The rect pointer is dropped but the count is kept, so a full clear (count 0) can be told
    // apart from a clear of listed rects. The z float is kept exactly.
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override
    {
        m_log->Record("Clear", {static_cast<double>(count), static_cast<double>(flags), static_cast<double>(color), static_cast<double>(z), static_cast<double>(stencil)});
        return m_inner->Clear(count, rects, flags, color, z, stencil);
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override
    {
        m_log->Record("SetTransform", {static_cast<double>(state)});
        return m_inner->SetTransform(state, matrix);
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override
    {
        m_log->Record("GetTransform", {static_cast<double>(state)});
        return m_inner->GetTransform(state, matrix);
    }
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override
    {
        m_log->Record("MultiplyTransform", {static_cast<double>(state)});
        return m_inner->MultiplyTransform(state, matrix);
    }
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override
    {
        m_log->Record("SetViewport", {});
        return m_inner->SetViewport(viewport);
    }
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override
    {
        m_log->Record("GetViewport", {});
        return m_inner->GetViewport(viewport);
    }
    // The material and light contents sit behind pointers and are not recorded, only that the call
    // happened and, for lights, the index.
    HRESULT SetMaterial(const D3DMATERIAL9* material) override
    {
        m_log->Record("SetMaterial", {});
        return m_inner->SetMaterial(material);
    }
    HRESULT GetMaterial(D3DMATERIAL9* material) override
    {
        m_log->Record("GetMaterial", {});
        return m_inner->GetMaterial(material);
    }
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override
    {
        m_log->Record("SetLight", {static_cast<double>(index)});
        return m_inner->SetLight(index, light);
    }
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override
    {
        m_log->Record("GetLight", {static_cast<double>(index)});
        return m_inner->GetLight(index, light);
    }
    HRESULT LightEnable(DWORD index, BOOL enable) override
    {
        m_log->Record("LightEnable", {static_cast<double>(index), static_cast<double>(enable)});
        return m_inner->LightEnable(index, enable);
    }
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override
    {
        m_log->Record("GetLightEnable", {static_cast<double>(index)});
        return m_inner->GetLightEnable(index, enable);
    }
    HRESULT SetClipPlane(DWORD index, const float* plane) override
    {
        m_log->Record("SetClipPlane", {static_cast<double>(index)});
        return m_inner->SetClipPlane(index, plane);
    }
    HRESULT GetClipPlane(DWORD index, float* plane) override
    {
        m_log->Record("GetClipPlane", {static_cast<double>(index)});
        return m_inner->GetClipPlane(index, plane);
    }
    // State and value are both kept, so Count("SetRenderState", {D3DRS_LIGHTING}) counts every
    // change of lighting whatever the value, and adding the value narrows it to one setting.
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        m_log->Record("SetRenderState", {static_cast<double>(state), static_cast<double>(value)});
        return m_inner->SetRenderState(state, value);
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override
    {
        m_log->Record("GetRenderState", {static_cast<double>(state)});
        return m_inner->GetRenderState(state, value);
    }
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override
    {
        m_log->Record("GetTexture", {static_cast<double>(stage)});
        return m_inner->GetTexture(stage, texture);
    }
    // Only the stage is recorded, so binding a texture and unbinding one on the same stage log
    // identical entries.
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override
    {
        m_log->Record("SetTexture", {static_cast<double>(stage)});
        return m_inner->SetTexture(stage, texture);
    }
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override
    {
        m_log->Record("GetTextureStageState", {static_cast<double>(stage), static_cast<double>(type)});
        return m_inner->GetTextureStageState(stage, type, value);
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override
    {
        m_log->Record("SetTextureStageState", {static_cast<double>(stage), static_cast<double>(type), static_cast<double>(value)});
        return m_inner->SetTextureStageState(stage, type, value);
    }
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override
    {
        m_log->Record("GetSamplerState", {static_cast<double>(sampler), static_cast<double>(type)});
        return m_inner->GetSamplerState(sampler, type, value);
    }
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override
    {
        m_log->Record("SetSamplerState", {static_cast<double>(sampler), static_cast<double>(type), static_cast<double>(value)});
        return m_inner->SetSamplerState(sampler, type, value);
    }
    HRESULT SetScissorRect(const RECT* rect) override
    {
        m_log->Record("SetScissorRect", {});
        return m_inner->SetScissorRect(rect);
    }
    HRESULT GetScissorRect(RECT* rect) override
    {
        m_log->Record("GetScissorRect", {});
        return m_inner->GetScissorRect(rect);
    }
    // Drawing calls keep the primitive type first, so Count("DrawPrimitive", {type}) counts draws
    // of one kind.
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) override
    {
        m_log->Record("DrawPrimitive", {static_cast<double>(primitiveType), static_cast<double>(startVertex), static_cast<double>(primitiveCount)});
        return m_inner->DrawPrimitive(primitiveType, startVertex, primitiveCount);
    }
    // baseVertexIndex is signed and keeps its sign as a double; the five other numbers follow in
    // parameter order.
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices, UINT startIndex, UINT primitiveCount) override
    {
        m_log->Record("DrawIndexedPrimitive", {static_cast<double>(primitiveType), static_cast<double>(baseVertexIndex), static_cast<double>(minVertexIndex), static_cast<double>(numVertices), static_cast<double>(startIndex), static_cast<double>(primitiveCount)});
        return m_inner->DrawIndexedPrimitive(primitiveType, baseVertexIndex, minVertexIndex, numVertices, startIndex, primitiveCount);
    }
    // The user-memory vertex pointer is skipped, so the stride comes straight after the primitive
    // count.
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount, const void* vertexStreamZeroData, UINT vertexStreamZeroStride) override
    {
        m_log->Record("DrawPrimitiveUP", {static_cast<double>(primitiveType), static_cast<double>(primitiveCount), static_cast<double>(vertexStreamZeroStride)});
        return m_inner->DrawPrimitiveUP(primitiveType, primitiveCount, vertexStreamZeroData, vertexStreamZeroStride);
    }
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT minVertexIndex, UINT numVertices, UINT primitiveCount, const void* indexData, D3DFORMAT indexDataFormat, const void* vertexStreamZeroData, UINT vertexStreamZeroStride) override
    {
        m_log->Record("DrawIndexedPrimitiveUP", {static_cast<double>(primitiveType), static_cast<double>(minVertexIndex), static_cast<double>(numVertices), static_cast<double>(primitiveCount), static_cast<double>(indexDataFormat), static_cast<double>(vertexStreamZeroStride)});
        return m_inner->DrawIndexedPrimitiveUP(primitiveType, minVertexIndex, numVertices, primitiveCount, indexData, indexDataFormat, vertexStreamZeroData, vertexStreamZeroStride);
    }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* vertexElements, IDirect3DVertexDeclaration9** declaration) override
    {
        m_log->Record("CreateVertexDeclaration", {});
        return m_inner->CreateVertexDeclaration(vertexElements, declaration);
    }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override
    {
        m_log->Record("SetVertexDeclaration", {});
        return m_inner->SetVertexDeclaration(declaration);
    }
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override
    {
        m_log->Record("GetVertexDeclaration", {});
        return m_inner->GetVertexDeclaration(declaration);
    }
    HRESULT SetFVF(DWORD fvf) override
    {
        m_log->Record("SetFVF", {static_cast<double>(fvf)});
        return m_inner->SetFVF(fvf);
    }
    HRESULT GetFVF(DWORD* fvf) override
    {
        m_log->Record("GetFVF", {});
        return m_inner->GetFVF(fvf);
    }
    // The buffer pointer is skipped, so the entry holds stream number, offset and stride.
    HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes, UINT stride) override
    {
        m_log->Record("SetStreamSource", {static_cast<double>(streamNumber), static_cast<double>(offsetInBytes), static_cast<double>(stride)});
        return m_inner->SetStreamSource(streamNumber, streamData, offsetInBytes, stride);
    }
    HRESULT GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9** streamData, UINT* offsetInBytes, UINT* stride) override
    {
        m_log->Record("GetStreamSource", {static_cast<double>(streamNumber)});
        return m_inner->GetStreamSource(streamNumber, streamData, offsetInBytes, stride);
    }
    HRESULT SetIndices(IDirect3DIndexBuffer9* indexData) override
    {
        m_log->Record("SetIndices", {});
        return m_inner->SetIndices(indexData);
    }
    HRESULT GetIndices(IDirect3DIndexBuffer9** indexData) override
    {
        m_log->Record("GetIndices", {});
        return m_inner->GetIndices(indexData);
    }
    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override
    {
        m_log->Record("CreateVertexShader", {});
        return m_inner->CreateVertexShader(function, shader);
    }
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override
    {
        m_log->Record("SetVertexShader", {});
        return m_inner->SetVertexShader(shader);
    }
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override
    {
        m_log->Record("GetVertexShader", {});
        return m_inner->GetVertexShader(shader);
    }
    // Only the register range is recorded, not the constant values themselves.
    HRESULT SetVertexShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount) override
    {
        m_log->Record("SetVertexShaderConstantF", {static_cast<double>(startRegister), static_cast<double>(vector4fCount)});
        return m_inner->SetVertexShaderConstantF(startRegister, constantData, vector4fCount);
    }
    HRESULT GetVertexShaderConstantF(UINT startRegister, float* constantData, UINT vector4fCount) override
    {
        m_log->Record("GetVertexShaderConstantF", {static_cast<double>(startRegister), static_cast<double>(vector4fCount)});
        return m_inner->GetVertexShaderConstantF(startRegister, constantData, vector4fCount);
    }
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override
    {
        m_log->Record("CreatePixelShader", {});
        return m_inner->CreatePixelShader(function, shader);
    }
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override
    {
        m_log->Record("SetPixelShader", {});
        return m_inner->SetPixelShader(shader);
    }
    HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override
    {
        m_log->Record("GetPixelShader", {});
        return m_inner->GetPixelShader(shader);
    }
    HRESULT SetPixelShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount) override
    {
        m_log->Record("SetPixelShaderConstantF", {static_cast<double>(startRegister), static_cast<double>(vector4fCount)});
        return m_inner->SetPixelShaderConstantF(startRegister, constantData, vector4fCount);
    }
    HRESULT GetPixelShaderConstantF(UINT startRegister, float* constantData, UINT vector4fCount) override
    {
        m_log->Record("GetPixelShaderConstantF", {static_cast<double>(startRegister), static_cast<double>(vector4fCount)});
        return m_inner->GetPixelShaderConstantF(startRegister, constantData, vector4fCount);
    }
    // The query type is recorded, so tests can count query creation per type.
    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override
    {
        m_log->Record("CreateQuery", {static_cast<double>(type)});
        return m_inner->CreateQuery(type, query);
    }

private:
    // Private so that only Release, on the last reference, can destroy the wrapper.
    ~cRecordingDevice() override = default;

    // The wrapped device; its one reference, taken over at construction, is released when the
    // wrapper dies.
    IDirect3DDevice9* m_inner;
    // Shared log, not owned; it must outlive this wrapper.
    cDeviceCallLog* m_log;
    // Starts at 1 for the reference the creator receives.
    ULONG m_refs = 1;
};

// Options of the recording Direct3D object.
struct sRecordingOptions
{
    // Answer every multisample type as supported (the device is still made without).
    bool acceptMultisample = false;
};

// Wraps an IDirect3D9 with the same reference scheme as the device wrapper. Adapter and format
// queries record their numbers and pass results straight through, while multisample checks and
// device creation are defined out of line.
class cRecordingDirect3D9 final : public IDirect3D9
{
public:
    // The options are copied; inner's reference is taken over without AddRef, and the log is
    // borrowed.
    cRecordingDirect3D9(IDirect3D9* inner, cDeviceCallLog* log, sRecordingOptions options = {})
        : m_inner(inner), m_log(log), m_options(options)
    {
    }

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;

    UINT GetAdapterCount() override
    {
        m_log->Record("GetAdapterCount", {});
        return m_inner->GetAdapterCount();
    }
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override
    {
        m_log->Record("GetAdapterModeCount", {static_cast<double>(adapter), static_cast<double>(format)});
        return m_inner->GetAdapterModeCount(adapter, format);
    }
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override
    {
        m_log->Record("EnumAdapterModes", {static_cast<double>(adapter), static_cast<double>(format), static_cast<double>(mode)});
        return m_inner->EnumAdapterModes(adapter, format, mode, displayMode);
    }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override
    {
        m_log->Record("GetAdapterDisplayMode", {static_cast<double>(adapter)});
        return m_inner->GetAdapterDisplayMode(adapter, displayMode);
    }
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, BOOL windowed) override
    {
        m_log->Record("CheckDeviceType", {static_cast<double>(adapter), static_cast<double>(deviceType), static_cast<double>(adapterFormat), static_cast<double>(backBufferFormat), static_cast<double>(windowed)});
        return m_inner->CheckDeviceType(adapter, deviceType, adapterFormat, backBufferFormat, windowed);
    }
    // All six numbers are recorded, adapter first, so tests can count how often one format was
    // checked for one usage.
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override
    {
        m_log->Record("CheckDeviceFormat", {static_cast<double>(adapter), static_cast<double>(deviceType), static_cast<double>(adapterFormat), static_cast<double>(usage), static_cast<double>(resourceType), static_cast<double>(checkFormat)});
        return m_inner->CheckDeviceFormat(adapter, deviceType, adapterFormat, usage, resourceType, checkFormat);
    }
    // Defined out of line because, with acceptMultisample set, it answers without asking the real
    // object.
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat, BOOL windowed, D3DMULTISAMPLE_TYPE multiSampleType, DWORD* qualityLevels) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override
    {
        m_log->Record("CheckDepthStencilMatch", {static_cast<double>(adapter), static_cast<double>(deviceType), static_cast<double>(adapterFormat), static_cast<double>(renderTargetFormat), static_cast<double>(depthStencilFormat)});
        return m_inner->CheckDepthStencilMatch(adapter, deviceType, adapterFormat, renderTargetFormat, depthStencilFormat);
    }
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override
    {
        m_log->Record("GetDeviceCaps", {static_cast<double>(adapter), static_cast<double>(deviceType)});
        return m_inner->GetDeviceCaps(adapter, deviceType, caps);
    }
    // Defined out of line: it records the behaviour flags, keeps the request, may alter the
    // parameters it forwards and wraps the new device.
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags, D3DPRESENT_PARAMETERS* presentationParameters, IDirect3DDevice9** returnedDeviceInterface) override;

    // What the last CreateDevice received.
    D3DPRESENT_PARAMETERS lastParameters{};
    // Set on every CreateDevice call, whereas lastParameters changes only when parameters are
    // non-null; after a call without them it still holds the earlier request.
    DWORD lastBehaviorFlags = 0;

private:
    // Private so that only Release can destroy the object.
    ~cRecordingDirect3D9() override = default;

    // The wrapped object, released once when this wrapper's count reaches zero.
    IDirect3D9* m_inner;
    // Borrowed log, also handed to every device this object creates.
    cDeviceCallLog* m_log;
    // Fixed at construction; read by CheckDeviceMultiSampleType and CreateDevice.
    sRecordingOptions m_options;
    // Starts at 1 for the reference the creator receives.
    ULONG m_refs = 1;
};
