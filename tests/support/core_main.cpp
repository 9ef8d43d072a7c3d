// Entry point of the core test programs: each runs in its own private folder.
#include <gtest/gtest.h>

#include "test_sandbox.h"

int main(int argc, char **argv)
{
    const tolva_test::Sandbox sandbox;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
