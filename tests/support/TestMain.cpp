/*
 * Prepares the process, lets gtest parse its flags, then runs the selected tests.
 */
#include <gtest/gtest.h>

#include "ProcessPolicy.h"

int main(int argc, char** argv) {
    corvane::PrepareProcess();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
