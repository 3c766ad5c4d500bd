#include <gtest/gtest.h>

#include "core/random_generator.h"

using namespace quorbel;

TEST(RandomGenerator, FollowsTheWindowsRuntimeSequence)
{
    // The first values of the Windows C runtime's rand() after srand(1) and srand(42).
    cRandomGenerator generator;
    for (int expected : {41, 18467, 6334, 26500, 19169})
        EXPECT_EQ(generator.Next(), expected);
    generator.SetSeed(42);
    for (int expected : {175, 400, 17869, 30056, 16083})
        EXPECT_EQ(generator.Next(), expected);

    generator.SetSeed(7);
    for (int i = 0; i < 100000; ++i) {
        const int value = generator.Next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, cRandomGenerator::kMax);
    }
}
