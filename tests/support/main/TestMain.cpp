// The main of every test executable, included by the one CMake writes for each (which names
// its layer): registers the component types of the layer under test (and of the layers below
// it) before the first test runs, as a game's start does.

#include <gtest/gtest.h>

#include <cstdlib>

#include VESKO_TEST_TYPES_HEADER

int main(int argc, char** argv) {
    VESKO_TEST_REGISTER_TYPES();
    // The game binaries a test runs print every log line, where the test reads them.
    setenv("VESKO_VERBOSE", "1", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
