#pragma once

// The subset of D3DX9 that the video code calls: HLSL compilation to the
// Direct3D 9 substitute's shader code, constant tables, and matrix, plane and
// vector helpers. Names and values are the public ones.
//
// Constant tables write the device's constant registers of their program's
// stage (the device argument is required), as on Direct3D 9. Differences, by
// design:
// - setting a sampler constant to an integer makes the sampler read that
//   texture stage; this is kept with the program (no device is needed);
// - float, int and bool constants (scalars, vectors, matrices and arrays of
//   them) and sampler2D / sampler3D / samplerCUBE are supported; int and bool
//   constants are kept in float registers, as vs_1_1 and ps_2_0 keep them;
// - registers follow the compiler's packing: a scalar may share a register
//   with the constant before it.

#include "d3d9.h"

// ---------------------------------------------------------------------------
// Math types
// ---------------------------------------------------------------------------

struct D3DXVECTOR2
{
    float x, y;

    D3DXVECTOR2() : x(0), y(0) {}
    D3DXVECTOR2(float x_, float y_) : x(x_), y(y_) {}
};

struct D3DXVECTOR3 : public D3DVECTOR
{
    D3DXVECTOR3() : D3DVECTOR{0, 0, 0} {}
    D3DXVECTOR3(float x_, float y_, float z_) : D3DVECTOR{x_, y_, z_} {}
    D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
};

struct D3DXVECTOR4
{
    float x, y, z, w;

    D3DXVECTOR4() : x(0), y(0), z(0), w(0) {}
    D3DXVECTOR4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// A plane a*x + b*y + c*z + d*w = 0.
struct D3DXPLANE
{
    float a, b, c, d;

    D3DXPLANE() : a(0), b(0), c(0), d(0) {}
    D3DXPLANE(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}
};

// Row-vector convention: a point p transforms as p * M; translation in _41.._43.
struct D3DXMATRIX : public D3DMATRIX
{
    D3DXMATRIX();
    explicit D3DXMATRIX(const float* values); // 16 floats, row by row
    D3DXMATRIX(const D3DMATRIX& m) : D3DMATRIX(m) {}
    D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
               float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44);

    float& operator()(UINT row, UINT column) { return m[row][column]; }
    float operator()(UINT row, UINT column) const { return m[row][column]; }
    operator float*() { return &_11; }
    operator const float*() const { return &_11; }

    D3DXMATRIX operator*(const D3DXMATRIX& other) const;
    D3DXMATRIX& operator*=(const D3DXMATRIX& other);
    bool operator==(const D3DXMATRIX& other) const;
    bool operator!=(const D3DXMATRIX& other) const { return !(*this == other); }
};

typedef D3DXMATRIX* LPD3DXMATRIX;

// ---------------------------------------------------------------------------
// Math functions (each returns its output pointer)
// ---------------------------------------------------------------------------

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// out = m1 * m2 (m1 applied first); out may be m1 or m2.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2);
// NULL when m has no inverse (out is then unchanged); determinant may be NULL.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up);
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom, float top,
                                       float zNear, float zFar);

// The plane transformed by m, which must be the inverse transpose of the
// point transform (as in Direct3D).
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* plane, const D3DXMATRIX* m);
// Divides the plane by the length of (a, b, c); a zero normal gives zeros.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* plane);

// (x, y, z, 1) * m, divided by w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// Object space to the viewport: v * world * view * projection, divided by w,
// then x = X + (1 + x) * Width / 2, y = Y + (1 - y) * Height / 2,
// z = MinZ + z * (MaxZ - MinZ). NULL matrices count as identity.
D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world);

// ---------------------------------------------------------------------------
// Shaders
// ---------------------------------------------------------------------------

typedef LPCSTR D3DXHANDLE;

typedef struct _D3DXMACRO
{
    LPCSTR Name;
    LPCSTR Definition;
} D3DXMACRO, *LPD3DXMACRO;

// Include handlers are not supported; the parameter must be NULL.
struct ID3DXInclude;
typedef ID3DXInclude* LPD3DXINCLUDE;

struct ID3DXBuffer : public IUnknown
{
    virtual LPVOID GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

struct ID3DXConstantTable : public IUnknown
{
    // A handle for the named top-level constant; NULL when the program does
    // not declare it (or constant is not NULL: members are not supported).
    virtual D3DXHANDLE GetConstantByName(D3DXHANDLE constant, LPCSTR name) = 0;
    // The texture stage a sampler reads, -1 for anything else.
    virtual UINT GetSamplerIndex(D3DXHANDLE sampler) = 0;
    // Writes the initialisers of the constants that have one.
    virtual HRESULT SetDefaults(IDirect3DDevice9* device) = 0;

    // Every setter takes a handle or a name. An unknown name changes nothing
    // (D3DERR_INVALIDCALL). Matrix data is read as HLSL indexes the matrix:
    // M[r][c] = data[4r + c] (SetMatrix) or data[columns * r + c] (SetValue,
    // SetFloatArray, for a float4x4 the same).
    // SetValue: byte counts smaller than the constant change nothing; 64
    // bytes for a single smaller matrix (float4x3, float3x3) are a 4x4 matrix;
    // the data of int and bool constants are INT and BOOL values. Values set
    // through the other setters are converted to the constant's type.
    virtual HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, LPCVOID data, UINT bytes) = 0;
    virtual HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value) = 0;
    virtual HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, INT value) = 0;
    virtual HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, FLOAT value) = 0;
    virtual HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant, const FLOAT* values, UINT count) = 0;
    virtual HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector) = 0;
    virtual HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) = 0;
};
typedef ID3DXConstantTable* LPD3DXCONSTANTTABLE;

// Compiles an HLSL program for a profile ("vs_1_1" .. "vs_3_0",
// "ps_1_1" .. "ps_3_0"). The code buffer is what CreateVertexShader /
// CreatePixelShader take. On a compile error returns E_FAIL with the
// compiler's messages, naming the lines, in *errorMessages. defines must be
// NULL or empty, include NULL, function "main".
HRESULT D3DXCompileShader(LPCSTR source, UINT sourceLength, const D3DXMACRO* defines, LPD3DXINCLUDE include,
                          LPCSTR functionName, LPCSTR profile, DWORD flags, LPD3DXBUFFER* shader,
                          LPD3DXBUFFER* errorMessages, LPD3DXCONSTANTTABLE* constantTable);

HRESULT D3DXCreateBuffer(DWORD numBytes, LPD3DXBUFFER* buffer);
