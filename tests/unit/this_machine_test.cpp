// When the end-to-end programs may touch the machine: the decision alone.
#include "tests/e2e/this_machine.h"

#include <gtest/gtest.h>

namespace sorelune::e2e {
namespace {

TEST(MayTouch, UnderWineAlways) {
    for (const char* value : {"", "0", "1", "yes"}) EXPECT_TRUE(MayTouch(true, value)) << value;
}

TEST(MayTouch, OnWindowsOnlyWithTheVariableSetToOne) {
    EXPECT_TRUE(MayTouch(false, "1"));
    for (const char* value : {"", "0", "yes", "true", "01", " 1", "1 ", "11"}) {
        EXPECT_FALSE(MayTouch(false, value)) << "'" << value << "'";
    }
}

}  // namespace
}  // namespace sorelune::e2e
