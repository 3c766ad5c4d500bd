/*
 * Compiles HLSL with D3DXCompileShader into an sCompiled, which owns the code, error and
 * constant-table objects and releases them when it is destroyed. Blob then parses the compiled
 * words into the linker's sShaderBlob.
 */
#pragma once
// Helpers shared by the D3DX9 substitute tests.

#include <d3dx9.h>

#include "platform/direct3d9/shader_blob.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace d3dx9test {

struct sReleaser
{
    // Deleter for tRef: the object is released through Release rather than deleted.
    void operator()(IUnknown* object) const
    {
        if (object)
            object->Release();
    }
};

template <typename T>
using tRef = std::unique_ptr<T, sReleaser>;

struct sCompiled
{
    HRESULT result = E_FAIL;
    tRef<ID3DXBuffer> code;
    tRef<ID3DXBuffer> errors;
    tRef<ID3DXConstantTable> table;

    std::string ErrorText() const
    {
        return errors ? std::string(static_cast<const char*>(errors->GetBufferPointer())) : std::string();
    }
    // Only valid after a successful compile, when code holds a buffer.
    const DWORD* Words() const { return static_cast<const DWORD*>(code->GetBufferPointer()); }
    quorbel::d3d::sShaderBlob Blob() const
    {
        quorbel::d3d::sShaderBlob blob;
        std::string error;
        // A parse failure marks the test as failed but still returns the blob.
        EXPECT_TRUE(quorbel::d3d::ParseShaderBlob(Words(), blob, &error)) << error;
        return blob;
    }
};

inline sCompiled Compile(const std::string& source, const char* profile)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    ID3DXConstantTable* table = nullptr;
    sCompiled out;
    out.result = D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), nullptr, nullptr, "main",
                                   profile, 0, &code, &errors, &table);
    // All three outputs are kept whatever the result, so the error text of a failed compile can
    // still be read.
    out.code.reset(code);
    out.errors.reset(errors);
    out.table.reset(table);
    return out;
}

} // namespace d3dx9test
