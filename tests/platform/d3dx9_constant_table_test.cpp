#include "d3dx9_test_support.h"

#include "platform/direct3d9/hlsl_translator.h"
#include "platform/direct3d9/shader_constants.h"

#include <vector>

using namespace d3dx9test;

namespace {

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

class ConstantTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_compiled = Compile(kLayoutVertex, "vs_1_1");
        ASSERT_EQ(m_compiled.result, D3D_OK) << m_compiled.ErrorText();
        m_storage = quorbel::d3d::AcquireShaderConstants(m_compiled.Blob());
        std::string error;
        m_translation = quorbel::d3d::TranslateHlsl(kLayoutVertex, quorbel::d3d::eShaderStage::Vertex, error);
        ASSERT_TRUE(m_translation) << error;
    }

    ID3DXConstantTable* Table() { return m_compiled.table.get(); }

    uint32_t Register(const char* name) const
    {
        for (const auto& info : m_translation->constants)
            if (info.name == name)
                return info.offset / 16;
        ADD_FAILURE() << name;
        return 0;
    }

    std::vector<float> Registers(const char* name, uint32_t count) const
    {
        const float* first = m_storage->Registers() + Register(name) * 4;
        return std::vector<float>(first, first + count * 4);
    }

    sCompiled m_compiled;
    std::shared_ptr<quorbel::d3d::cShaderConstants> m_storage;
    std::shared_ptr<const quorbel::d3d::sTranslation> m_translation;
};

D3DXMATRIX Counting()
{
    D3DXMATRIX m;
    for (int i = 0; i < 16; ++i)
        (&m._11)[i] = static_cast<float>(i);
    return m;
}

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
    ASSERT_EQ(Table()->SetMatrix(nullptr, "cm", &m), D3D_OK);
    ASSERT_EQ(Table()->SetMatrix(nullptr, "rm", &m), D3D_OK);
    ASSERT_EQ(Table()->SetMatrix(nullptr, "skin", &m), D3D_OK);
    // column_major (the default): register j holds column j of M[r][c] = m[4r + c]
    EXPECT_EQ(Registers("cm", 4), (std::vector<float>{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}));
    // row_major: register i holds row i
    EXPECT_EQ(Registers("rm", 4), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    // float4x3 takes rows 0..3, columns 0..2 of the 4x4 data: three column registers
    EXPECT_EQ(Registers("skin", 3), (std::vector<float>{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14}));

    // SetValue with 64 bytes means the same as SetMatrix.
    D3DXMATRIX zero;
    Table()->SetMatrix(nullptr, "cm", &zero);
    ASSERT_EQ(Table()->SetValue(nullptr, "cm", &m._11, 64), D3D_OK);
    EXPECT_EQ(Registers("cm", 1), (std::vector<float>{0, 4, 8, 12}));
    // 64 bytes for a float4x3: the 4x4 matrix's first three columns, as SetMatrix.
    Table()->SetMatrix(nullptr, "skin", &zero);
    ASSERT_EQ(Table()->SetValue(nullptr, "skin", &m._11, 64), D3D_OK);
    EXPECT_EQ(Registers("skin", 3), (std::vector<float>{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14}));
    // 48 bytes are the twelve values row by row.
    ASSERT_EQ(Table()->SetValue(nullptr, "skin", &m._11, 48), D3D_OK);
    EXPECT_EQ(Registers("skin", 1), (std::vector<float>{0, 3, 6, 9}));
}

TEST_F(ConstantTableTest, UnknownNamesAndShortByteCountsChangeNothing)
{
    const float values[4] = {1, 2, 3, 4};
    const uint64_t before = m_storage->Generation();
    EXPECT_EQ(Table()->SetValue(nullptr, "u_NotDeclared", values, 16), D3DERR_INVALIDCALL);
    EXPECT_EQ(Table()->SetFloat(nullptr, "u_NotDeclared", 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(Table()->SetValue(nullptr, "v3", values, 8), D3DERR_INVALIDCALL);
    EXPECT_EQ(Table()->SetValue(nullptr, "cm", values, 16), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_storage->Generation(), before);
    EXPECT_EQ(Registers("v3", 1), (std::vector<float>{0, 0, 0, 0}));

    EXPECT_EQ(Table()->SetValue(nullptr, "v3", values, 12), D3D_OK);
    EXPECT_EQ(Registers("v3", 1)[2], 3.0f);
    EXPECT_EQ(Registers("v3", 1)[3], 0.0f); // the register's fourth lane is not v3
}

TEST_F(ConstantTableTest, ArraysScalarsAndHandles)
{
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // float4 arr[3]: elements fill registers in order; a short array writes a prefix.
    ASSERT_EQ(Table()->SetFloatArray(nullptr, "arr", values, 6), D3D_OK);
    EXPECT_EQ(Registers("arr", 2), (std::vector<float>{1, 2, 3, 4, 5, 6, 0, 0}));
    // float3 lights[2]: one register per element.
    ASSERT_EQ(Table()->SetFloatArray(nullptr, "lights", values, 6), D3D_OK);
    EXPECT_EQ(Registers("lights", 2), (std::vector<float>{1, 2, 3, 0, 4, 5, 6, 0}));

    D3DXHANDLE handle = Table()->GetConstantByName(nullptr, "s");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(Table()->GetConstantByName(handle, "s"), nullptr); // no members
    const uint32_t lane = [&] {
        for (const auto& info : m_translation->constants)
            if (info.name == "s")
                return (info.offset % 16) / 4;
        return 0u;
    }();
    auto scalar = [&] { return Registers("s", 1)[lane]; };
    EXPECT_EQ(Table()->SetInt(nullptr, handle, 7), D3D_OK);
    EXPECT_EQ(scalar(), 7.0f);
    EXPECT_EQ(Table()->SetBool(nullptr, "s", TRUE), D3D_OK);
    EXPECT_EQ(scalar(), 1.0f);
    EXPECT_EQ(Table()->SetFloat(nullptr, "s", 0.25f), D3D_OK);
    EXPECT_EQ(scalar(), 0.25f);

    const D3DXVECTOR4 vector(9, 8, 7, 6);
    EXPECT_EQ(Table()->SetVector(nullptr, "placed", &vector), D3D_OK);
    EXPECT_EQ(Registers("placed", 1), (std::vector<float>{9, 8, 7, 6}));
}

TEST(ConstantTable, KeptPerProgram)
{
    const char* source = "float4 u_Color;\nfloat4 main() : COLOR { return u_Color; }\n";
    sCompiled first = Compile(source, "ps_2_0");
    sCompiled second = Compile(source, "ps_2_0");
    const float red[4] = {1, 0, 0, 1};
    first.table->SetValue(nullptr, "u_Color", red, sizeof(red));
    auto firstStorage = quorbel::d3d::AcquireShaderConstants(first.Blob());
    auto secondStorage = quorbel::d3d::AcquireShaderConstants(second.Blob());
    EXPECT_EQ(firstStorage->Registers()[0], 1.0f);
    EXPECT_EQ(secondStorage->Registers()[0], 0.0f);
}

} // namespace
