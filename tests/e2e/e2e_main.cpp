// The end-to-end tests' main: the check of the machine comes before any
// test, fixture or GoogleTest's own start.
#include <gtest/gtest.h>

#include "tests/e2e/driver.h"
#include "tests/e2e/this_machine.h"

int main(int argc, char** argv) {
    if (const int refused = sorelune::e2e::RefuseUnlessMayTouch()) return refused;
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    sorelune::e2e::ReportPressesGivenAgain();
    return result;
}
