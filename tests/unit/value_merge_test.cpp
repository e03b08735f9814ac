// Which value a confirm writes for one key, from what was stored at load,
// what is stored now and what the operator did.
#include "settings_store/value_merge.h"

#include <gtest/gtest.h>

namespace sorelune {
namespace {

TEST(ValueToWrite, TheOperatorsChangeOrTheWindowsValueOverAnUnchangedFileElseWhatIsStoredNow) {
    const struct {
        const char* name;
        const char* storedAtLoad;
        const char* storedNow;
        bool changedByOperator;
        const char* window;
        const char* written;  // nullptr: nothing written, the stored value stays
    } cases[] = {
        {"nobody changed it", "D:\\data", "D:\\data", false, "D:\\data", "D:\\data"},
        {"only the operator", "D:\\data", "D:\\data", true, "E:\\new", "E:\\new"},
        {"only another program", "D:\\data", "F:\\other", false, "D:\\data", nullptr},
        {"both: the operator's value", "D:\\data", "F:\\other", true, "E:\\new", "E:\\new"},
        {"both, the operator emptied it", "D:\\data", "F:\\other", true, "", ""},
        {"another program set a key that was missing", "", "8", false, "", nullptr},
        {"another program removed the key", "8", "", false, "8", nullptr},
        // The flags: written as "1"/"0" as long as the file did not change.
        {"a flag read as yes, shown cleared, left alone", "yes", "yes", false, "0", "0"},
        {"a flag read as yes, left alone, set to 1 by another meanwhile", "yes", "1", false, "0", nullptr},
        {"a flag read as yes, ticked, set to 1 by another meanwhile", "yes", "1", true, "1", "1"},
        {"a flag cleared by the operator and by another", "1", "0", true, "0", "0"},
        {"a window that loaded an empty file, the file now whole", "", "1", false, "0", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> written =
            ValueToWrite({c.storedAtLoad, c.changedByOperator, std::string(c.window)}, c.storedNow);
        if (c.written) {
            ASSERT_TRUE(written.has_value());
            EXPECT_EQ(*written, c.written);
        } else {
            EXPECT_FALSE(written.has_value()) << *written;
        }
    }
}

}  // namespace
}  // namespace sorelune
