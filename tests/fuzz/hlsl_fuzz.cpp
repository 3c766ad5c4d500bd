// HLSL shader programs through D3DXCompileShader: the first byte picks the
// profile, the rest is the program. A crash of the compiler library must
// come back as a compile error.
#include <d3dx9.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const char* profile = (data[0] & 1) ? "ps_2_0" : "vs_1_1";
    const char* source = reinterpret_cast<const char*>(data + 1);
    const UINT length = static_cast<UINT>(size - 1);
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    ID3DXConstantTable* table = nullptr;
    const HRESULT result =
        D3DXCompileShader(length ? source : "", length, nullptr, nullptr, "main", profile, 0, &code, &errors, &table);
    // Success gives code and a table; failure gives the compiler's text.
    if (result == D3D_OK ? (!code || !table) : (!errors || errors->GetBufferSize() == 0))
        std::abort();
    for (IUnknown* object : {static_cast<IUnknown*>(code), static_cast<IUnknown*>(errors),
                             static_cast<IUnknown*>(table)})
        if (object)
            object->Release();
    return 0;
}
