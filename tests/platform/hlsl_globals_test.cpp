// The uniform and initialiser reader runs in the program's own process,
// before the isolated compile: however nested or long the text, it answers
// in linear time and without deep recursion.

#include "d3dx9_test_support.h"

#include "platform/direct3d9/hlsl_globals.h"

#include <string>
#include <vector>

using namespace d3dx9test;
using quorbel::d3d::kMaxHlslNesting;

namespace {

std::string Repeat(const std::string& text, size_t count)
{
    std::string result;
    result.reserve(text.size() * count);
    for (size_t i = 0; i < count; ++i)
        result += text;
    return result;
}

std::string WithUniform(const std::string& declaration)
{
    return "// nested\n\n" + declaration + "\nfloat4 main(float4 p : POSITION) : POSITION { return p; }\n";
}

TEST(HlslGlobals, AnInitialiserNestedTooDeeplyIsACompileErrorNamingItsLine)
{
    const std::string error = "memory(3): error: initialiser nested deeper than " +
                              std::to_string(kMaxHlslNesting) + " levels\n";
    const size_t deep = 100000;
    const std::string declarations[] = {
        "float u_Deep = " + Repeat("(", deep) + "1;",
        "float4 u_Deep = " + Repeat("{", deep) + ";",
        "float u_Deep = " + Repeat("-", deep) + "1;",
        "float u_Deep = " + Repeat("- +", deep) + "1;",
        "float4 u_Deep = " + Repeat("float4(", deep) + ";",
        "float u_Fine = 1, u_Deep = " + Repeat("(", kMaxHlslNesting) + "1" + Repeat(")", kMaxHlslNesting) + ";",
    };
    for (const std::string& declaration : declarations) {
        SCOPED_TRACE(declaration.substr(0, 40));
        for (const char* profile : {"vs_1_1", "ps_2_0"}) {
            const sCompiled compiled = Compile(WithUniform(declaration), profile);
            EXPECT_EQ(compiled.result, E_FAIL) << profile;
            EXPECT_EQ(compiled.ErrorText(), error) << profile;
        }
    }
}

TEST(HlslGlobals, InitialisersUpToTheDeepestNestingAreRead)
{
    const size_t depth = kMaxHlslNesting - 1;
    const struct {
        std::string declaration;
        std::vector<float> values;
    } cases[] = {
        {"float u = " + Repeat("(", depth) + "2" + Repeat(")", depth) + ";", {2}},
        {"float u = " + Repeat("-", depth) + "2;", {-2}},
        {"float2 u = " + Repeat("{", depth) + "3, 4" + Repeat("}", depth) + ";", {3, 4}},
    };
    for (const auto& c : cases) {
        std::vector<quorbel::d3d::sHlslGlobal> globals;
        std::string error;
        ASSERT_TRUE(quorbel::d3d::ReadHlslGlobals(WithUniform(c.declaration), globals, error)) << error;
        ASSERT_EQ(globals.size(), 1u);
        EXPECT_EQ(globals[0].initialiser, c.values) << c.declaration.substr(0, 20);
    }
}

// Shapes that made the reader go over the rest of the text again for every
// declaration: with a quadratic reader these take many minutes (past the
// test's time limit), with a linear one a moment.
TEST(HlslGlobals, LongTextsAreReadInLinearTime)
{
    const size_t count = 100000;
    const struct {
        std::string text;
        std::string floats; // FloatUniformTypes
    } cases[] = {
        {Repeat("float a<;\n", count), Repeat("float a<;\n", count)}, // annotations never closed
        {Repeat("int a = 1;\n", count), Repeat("float a = 1;\n", count)},
        {Repeat("int a<;\n", count), Repeat("float a<;\n", count)},
    };
    for (const auto& c : cases) {
        std::vector<quorbel::d3d::sHlslGlobal> globals;
        std::string error;
        EXPECT_TRUE(quorbel::d3d::ReadHlslGlobals(c.text, globals, error)) << error;
        EXPECT_EQ(globals.size(), count) << c.text.substr(0, 10);
        EXPECT_TRUE(quorbel::d3d::FloatUniformTypes(c.text) == c.floats) << c.text.substr(0, 10);
    }
}

} // namespace
