#include <gtest/gtest.h>

#include "compiler_fixture.h"
#include "script_test_util.h"

using namespace compilertest;

namespace {

using RunTest = CompilerFixture;

TEST_F(RunTest, ArithmeticAndFunctions)
{
    ASSERT_TRUE(Compile("int add(int a, int b) { return a + b; }\n"
                        "int sq(int x) { return x * x; }\n"
                        "int sum() { return sq(2) + sq(3); }\n"
                        "float half(float f) { return f / 2.0; }\n"))
        << printed;
    EXPECT_EQ(CallInt("add", {s32(3), s32(4)}), 7);
    EXPECT_EQ(CallInt("sum"), 13);
    EXPECT_EQ(Call("half", {5.0f}).floatValue, 2.5f);
}

} // namespace
