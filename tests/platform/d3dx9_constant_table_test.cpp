/*
 * Tests the substitute ID3DXConstantTable against the device's vertex constant registers. The
 * fixture compiles kLayoutVertex and also fetches its translation, whose per-constant byte offsets
 * locate each value: offset / 16 is the register and (offset % 16) / 4 the lane. Each test writes
 * through the table's setters and reads back with GetVertexShaderConstantF. Together they cover
 * register layout, matrix packing, refused writes, arrays, scalars, handles, int and bool
 * conversion, and SetDefaults.
 */
#include "d3d9_fixture.h"
#include "d3dx9_test_support.h"

#include "platform/direct3d9/hlsl_translator.h"

#include <vector>

using namespace d3dx9test;

namespace {

// Declarations in a known order: two 4x4 matrices, a 4x3, a float3, float4 and float3 arrays, a
// scalar, and one constant pinned to c40.
const char* kLayoutVertex = R"(
float4x4 cm;
row_major float4x4 rm;
float4x3 skin;
float3 v3;
float4 arr[3];
float s;
float3 lights[2];
float4 placed : register(c40);
float4 main(float4 p : POSITION) : POSITION
{
    return mul(p, cm) + mul(p, rm) + float4(mul(p, skin), 0) + float4(v3, s) + arr[0] + arr[2]
         + float4(lights[1], 1) + placed;
}
)";

// A constant table writes the device's vertex constant registers.
class ConstantTableTest : public cD3D9Fixture
{
protected:
    // Compile gives the table and blob, and the separate TranslateHlsl call gives the offsets
    // Register reads. The early return skips both when the device fixture already failed.
    void SetUp() override
    {
        cD3D9Fixture::SetUp();
        if (HasFatalFailure())
            return;
        m_compiled = Compile(kLayoutVertex, "vs_1_1");
        ASSERT_EQ(m_compiled.result, D3D_OK) << m_compiled.ErrorText();
        std::string error;
        m_translation = quorbel::d3d::TranslateHlsl(kLayoutVertex, quorbel::d3d::eShaderStage::Vertex, error);
        ASSERT_TRUE(m_translation) << error;
    }

    // Emptying m_compiled drops the compiled code and table before the base fixture tears down the
    // device.
    void TearDown() override
    {
        m_compiled = sCompiled();
        cD3D9Fixture::TearDown();
    }

    ID3DXConstantTable* Table() { return m_compiled.table.get(); }

    // Turns a constant's byte offset into its register, so offset 640 gives 40. An unknown name
    // records a failure and returns register 0 so the test can go on.
    uint32_t Register(const char* name) const
    {
        for (const auto& info : m_translation->constants)
            if (info.name == name)
                return info.offset / 16;
        ADD_FAILURE() << name;
        return 0;
    }

    // Reads count whole registers, four floats each, starting at the named constant's first
    // register.
    std::vector<float> Registers(const char* name, uint32_t count) const
    {
        std::vector<float> values(count * 4);
        EXPECT_EQ(m_device->GetVertexShaderConstantF(Register(name), values.data(), count), D3D_OK);
        return values;
    }

    sCompiled m_compiled;
    std::shared_ptr<const quorbel::d3d::sTranslation> m_translation;
};

// Fills the sixteen floats from &m._11 as one row-major array, so element (r, c) holds 4r + c.
D3DXMATRIX Counting()
{
    D3DXMATRIX m;
    for (int i = 0; i < 16; ++i)
        (&m._11)[i] = static_cast<float>(i);
    return m;
}

// cm and rm take four registers each, at 0 and 4, and skin starts at 8. The explicit c40 lifts the
// register count to 41, one past the highest used.
TEST_F(ConstantTableTest, RegistersFollowDeclarationsAndExplicitRegisters)
{
    EXPECT_EQ(Register("cm"), 0u);
    EXPECT_EQ(Register("rm"), 4u);
    EXPECT_EQ(Register("skin"), 8u);
    EXPECT_EQ(Register("placed"), 40u);
    EXPECT_EQ(m_compiled.Blob().constantRegisters, 41u);
}

TEST_F(ConstantTableTest, MatricesAreStoredAsHlslIndexesThem)
{
    const D3DXMATRIX m = Counting();
    // The same data goes into three layouts.
    ASSERT_EQ(Table()->SetMatrix(m_device, "cm", &m), D3D_OK);
    ASSERT_EQ(Table()->SetMatrix(m_device, "rm", &m), D3D_OK);
    ASSERT_EQ(Table()->SetMatrix(m_device, "skin", &m), D3D_OK);
    // column_major (the default): register j holds column j of M[r][c] = m[4r + c]
    EXPECT_EQ(Registers("cm", 4), (std::vector<float>{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}));
    // row_major: register i holds row i
    EXPECT_EQ(Registers("rm", 4), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    // float4x3 takes rows 0..3, columns 0..2 of the 4x4 data: three column registers
    EXPECT_EQ(Registers("skin", 3), (std::vector<float>{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14}));

    // SetValue with 64 bytes means the same as SetMatrix.
    D3DXMATRIX zero;
    Table()->SetMatrix(m_device, "cm", &zero);
    ASSERT_EQ(Table()->SetValue(m_device, "cm", &m._11, 64), D3D_OK);
    // 64 bytes are read as sixteen floats row by row and packed like SetMatrix, so register 0
    // becomes column 0: (0, 4, 8, 12).
    EXPECT_EQ(Registers("cm", 1), (std::vector<float>{0, 4, 8, 12}));
    // 64 bytes for a float4x3: the 4x4 matrix's first three columns, as SetMatrix.
    Table()->SetMatrix(m_device, "skin", &zero);
    ASSERT_EQ(Table()->SetValue(m_device, "skin", &m._11, 64), D3D_OK);
    EXPECT_EQ(Registers("skin", 3), (std::vector<float>{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14}));
    // 48 bytes are the twelve values row by row.
    ASSERT_EQ(Table()->SetValue(m_device, "skin", &m._11, 48), D3D_OK);
    // Twelve values form four rows of three, so column 0 is values 0, 3, 6 and 9.
    EXPECT_EQ(Registers("skin", 1), (std::vector<float>{0, 3, 6, 9}));
}

TEST_F(ConstantTableTest, UnknownNamesAndShortByteCountsChangeNothing)
{
    const float values[4] = {1, 2, 3, 4};
    // Unknown names fail for SetValue and SetFloat alike.
    EXPECT_EQ(Table()->SetValue(m_device, "u_NotDeclared", values, 16), D3DERR_INVALIDCALL);
    EXPECT_EQ(Table()->SetFloat(m_device, "u_NotDeclared", 1.0f), D3DERR_INVALIDCALL);
    // 8 bytes fall short of v3's 12 and 16 fall short of a matrix, so both are refused.
    EXPECT_EQ(Table()->SetValue(m_device, "v3", values, 8), D3DERR_INVALIDCALL);
    EXPECT_EQ(Table()->SetValue(m_device, "cm", values, 16), D3DERR_INVALIDCALL);
    // The register still holds zero, so a refused write touches nothing.
    EXPECT_EQ(Registers("v3", 1), (std::vector<float>{0, 0, 0, 0}));
    // The device is where the values go: none, none written.
    EXPECT_EQ(Table()->SetValue(nullptr, "v3", values, 12), D3DERR_INVALIDCALL);
    EXPECT_EQ(Table()->SetDefaults(nullptr), D3DERR_INVALIDCALL);

    // 12 bytes fill x, y and z only.
    EXPECT_EQ(Table()->SetValue(m_device, "v3", values, 12), D3D_OK);
    EXPECT_EQ(Registers("v3", 1)[2], 3.0f);
    EXPECT_EQ(Registers("v3", 1)[3], 0.0f); // the register's fourth lane is not v3
}

TEST_F(ConstantTableTest, ArraysScalarsAndHandles)
{
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // float4 arr[3]: elements fill registers in order; a short array writes a prefix.
    ASSERT_EQ(Table()->SetFloatArray(m_device, "arr", values, 6), D3D_OK);
    EXPECT_EQ(Registers("arr", 2), (std::vector<float>{1, 2, 3, 4, 5, 6, 0, 0}));
    // float3 lights[2]: one register per element.
    ASSERT_EQ(Table()->SetFloatArray(m_device, "lights", values, 6), D3D_OK);
    // Values 4, 5 and 6 start the second register, and each fourth lane stays 0.
    EXPECT_EQ(Registers("lights", 2), (std::vector<float>{1, 2, 3, 0, 4, 5, 6, 0}));

    // A handle from GetConstantByName works wherever a name does.
    D3DXHANDLE handle = Table()->GetConstantByName(nullptr, "s");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(Table()->GetConstantByName(handle, "s"), nullptr); // no members
    // s is a scalar that may share a register, so its lane comes from its offset within that
    // register.
    const uint32_t lane = [&] {
        for (const auto& info : m_translation->constants)
            if (info.name == "s")
                return (info.offset % 16) / 4;
        return 0u;
    }();
    auto scalar = [&] { return Registers("s", 1)[lane]; };
    // SetInt and SetBool on a float constant store 7.0 and 1.0.
    EXPECT_EQ(Table()->SetInt(m_device, handle, 7), D3D_OK);
    EXPECT_EQ(scalar(), 7.0f);
    EXPECT_EQ(Table()->SetBool(m_device, "s", TRUE), D3D_OK);
    EXPECT_EQ(scalar(), 1.0f);
    EXPECT_EQ(Table()->SetFloat(m_device, "s", 0.25f), D3D_OK);
    EXPECT_EQ(scalar(), 0.25f);

    const D3DXVECTOR4 vector(9, 8, 7, 6);
    // placed sits at c40 and takes the vector unchanged.
    EXPECT_EQ(Table()->SetVector(m_device, "placed", &vector), D3D_OK);
    EXPECT_EQ(Registers("placed", 1), (std::vector<float>{9, 8, 7, 6}));
}

// int and bool constants live in float registers; values are converted to
// the declared type, and initialisers are what SetDefaults writes.
TEST_F(ConstantTableTest, IntBoolAndDefaults)
{
    // Initialisers in many forms: scalar, int2 list, constructor, exponent, splat, nested array
    // list, matrix list, none and an expression. The static and const globals are not table
    // constants.
    const char* source = R"(
int u_Count = 3;
bool u_Enabled = true;
int2 u_Pair = {4, -2};
float4 u_Tint = float4(0.5, 0.25, 1.0, 1.0);
float u_Scale = -1.5e1;
float4 u_Splat = 2;
float3 u_Rows[2] = { {1, 2, 3}, {4, 5, 6} };
float2x2 u_Matrix = {1, 2, 3, 4};
float u_NoDefault;
float u_Computed = 1.0 / 3.0;
static float s_Hidden = 7;
const float c_Constant = 8;
float4 main(float4 p : POSITION) : POSITION
{
    float4 r = p * u_Tint * u_Scale + u_Splat + float4(u_Rows[1], 1) + float4(u_Matrix[1], u_NoDefault, u_Computed);
    if (u_Enabled)
        r.x += u_Count + u_Pair.y + s_Hidden + c_Constant;
    return r;
}
)";
    sCompiled compiled = Compile(source, "vs_1_1");
    ASSERT_EQ(compiled.result, D3D_OK) << compiled.ErrorText();
    std::string error;
    m_translation = quorbel::d3d::TranslateHlsl(source, quorbel::d3d::eShaderStage::Vertex, error);
    ASSERT_TRUE(m_translation) << error;
    ID3DXConstantTable* table = compiled.table.get();
    // static and const globals get no table entry.
    EXPECT_EQ(table->GetConstantByName(nullptr, "s_Hidden"), nullptr);
    EXPECT_EQ(table->GetConstantByName(nullptr, "c_Constant"), nullptr);
    // The values from a constant's first lane on (scalars may share a register).
    auto values = [&](const char* name, uint32_t count) {
        for (const auto& info : m_translation->constants)
            if (info.name == name) {
                std::vector<float> all(8);
                m_device->GetVertexShaderConstantF(info.offset / 16, all.data(), 2);
                const auto lane = all.begin() + (info.offset % 16) / 4;
                return std::vector<float>(lane, lane + count);
            }
        ADD_FAILURE() << name;
        return std::vector<float>(count, -1000.0f);
    };
    auto first = [&](const char* name) { return values(name, 1)[0]; };

    // SetDefaults writes only literal initialisers to the device registers.
    ASSERT_EQ(table->SetDefaults(m_device), D3D_OK);
    EXPECT_EQ(first("u_Count"), 3.0f);
    EXPECT_EQ(first("u_Enabled"), 1.0f);
    EXPECT_EQ(values("u_Pair", 2), (std::vector<float>{4, -2}));
    EXPECT_EQ(Registers("u_Tint", 1), (std::vector<float>{0.5f, 0.25f, 1.0f, 1.0f}));
    EXPECT_EQ(first("u_Scale"), -15.0f);
    EXPECT_EQ(Registers("u_Splat", 1), (std::vector<float>{2, 2, 2, 2}));
    EXPECT_EQ(Registers("u_Rows", 2), (std::vector<float>{1, 2, 3, 0, 4, 5, 6, 0}));
    // float2x2 is column_major: register 0 holds column 0 (1, 3).
    EXPECT_EQ(Registers("u_Matrix", 2), (std::vector<float>{1, 3, 0, 0, 2, 4, 0, 0}));
    EXPECT_EQ(first("u_NoDefault"), 0.0f); // no initialiser: untouched
    EXPECT_EQ(first("u_Computed"), 0.0f);  // an expression is not a literal

    struct sCase
    {
        const char* name;
        int setter; // 0 SetInt, 1 SetBool, 2 SetFloat, 3 SetValue (INT or float data)
        float value;
        float stored;
    } cases[] = {
        {"u_Count", 0, 7, 7},      {"u_Count", 2, 2.6f, 3},   {"u_Count", 3, -4, -4},  {"u_Count", 1, 1, 1},
        {"u_Enabled", 0, 5, 1},    {"u_Enabled", 2, 0, 0},    {"u_Enabled", 3, 9, 1},  {"u_Enabled", 1, 0, 0},
        {"u_Scale", 0, 7, 7},      {"u_Scale", 1, 1, 1},      {"u_Scale", 3, 0.75f, 0.75f},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " setter " << c.setter << " value " << c.value);
        HRESULT hr = E_FAIL;
        // Truncated to INT for the integer setters, while the float setter still uses c.value.
        const INT integer = static_cast<INT>(c.value);
        switch (c.setter) {
        case 0: hr = table->SetInt(m_device, c.name, integer); break;
        case 1: hr = table->SetBool(m_device, c.name, integer); break;
        case 2: hr = table->SetFloat(m_device, c.name, c.value); break;
        default:
            // u_Scale gets raw float bytes and the int and bool constants get INT bytes, so INT
            // data 9 becomes bool 1.
            hr = std::string(c.name) == "u_Scale" ? table->SetValue(m_device, c.name, &c.value, sizeof c.value)
                                                  : table->SetValue(m_device, c.name, &integer, sizeof integer);
        }
        EXPECT_EQ(hr, D3D_OK);
        EXPECT_EQ(first(c.name), c.stored);
    }
}

} // namespace
