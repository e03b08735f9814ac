// The test's side of the rig that a wrapper runs beside it (rig.sh): what a
// program under Wine cannot do itself, asked for and answered in a folder.
#pragma once

#include <string>

namespace sorelune::e2e {

// Asks the rig for `request` and returns what it answered after "ok"; a
// missing rig, no answer or a "fail" fails the test.
std::string Rig(const std::string& request);

}  // namespace sorelune::e2e
