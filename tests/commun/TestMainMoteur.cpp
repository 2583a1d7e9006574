#include <gtest/gtest.h>

// The engine's tests need nothing of the framework's application or message loop.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
