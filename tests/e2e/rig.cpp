// Requests to the rig through files in its folder, one at a time.
#include "tests/e2e/rig.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "tests/e2e/driver.h"
#include "tests/support/environment.h"
#include "tests/support/files.h"

namespace sorelune::e2e {

// Passes one request to the rig as a file and waits for the answer file, whose text after "ok " is
// returned: "ok 42" gives "42". A bare "ok" gives an empty string, as a missing folder or answer
// does.
std::string Rig(const std::string& request) {
    const std::string folder = EnvironmentValue("RIG_DIR");
    if (folder.empty()) {
        ADD_FAILURE() << "RIG_DIR is not set: run through the test's wrapper";
        return std::string();
    }
    const std::string answer = folder + "\\answer";
    // An answer left from an earlier request would end the wait below at once.
    DeleteFileA(answer.c_str());
    WriteFileBytes(folder + "\\request.tmp", request);
    // Renamed only when complete, so the rig never finds a half-written request.
    MoveFileExA((folder + "\\request.tmp").c_str(), (folder + "\\request").c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!WaitUntil([&] { return FileExists(answer); }, 10000)) {
        ADD_FAILURE() << "the rig did not answer " << request;
        return std::string();
    }
    std::string text = ReadFileBytes(answer);
    DeleteFileA(answer.c_str());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    EXPECT_EQ(text.substr(0, 2), "ok") << request << ": " << text;
    return text.size() > 3 ? text.substr(3) : std::string();
}

}  // namespace sorelune::e2e
