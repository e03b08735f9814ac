// The failure message of a confirm whose writes did not all succeed.
#include "ui/confirm.h"

#include <gtest/gtest.h>

namespace sorelune {
namespace {

TEST(SaveFailureMessage, NamesEachFailedFileOnceInTheOrderFirstMet) {
    const std::string s = "C:\\d\\settings.ini";
    const std::string c = "C:\\d\\corvanta.ini";
    struct Case {
        std::vector<std::string> failed;
        std::string expected;
    } cases[] = {
        {{c, c, c}, std::string(kSaveFailedText) + "\r\n" + c},
        {{s, s, s, c, c, c, s}, std::string(kSaveFailedText) + "\r\n" + s + "\r\n" + c},
        {{c, s}, std::string(kSaveFailedText) + "\r\n" + c + "\r\n" + s},
    };
    for (const Case& t : cases) EXPECT_EQ(SaveFailureMessage(t.failed), t.expected);
    EXPECT_EQ(std::string(kSaveFailedText), "\xB2\xC9\xBC\xAF\xCF\xB5\xCD\xB3\xC9\xE8\xD6\xC3\xB1\xA3\xB4\xE6\xCA\xA7"
                                             "\xB0\xDC\xA3\xAC\xC9\xE8\xD6\xC3\xCE\xB4\xC9\xFA\xD0\xA7\xA3\xA1");
}

}  // namespace
}  // namespace sorelune
