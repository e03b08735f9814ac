// The moves a staged file may make.
#include "file_commit/staged_state.h"

namespace sorelune {

bool MayMove(StagedState from, StagedState to) {
    using S = StagedState;
    // Any file still under way may be given up; one that is done stays so.
    if (to == S::Failed || to == S::Damaged) return !HasFailed(from) && from != S::PutBack;
    switch (from) {
        case S::Opened: return to == S::Staged;
        case S::Staged: return to == S::Reserved || to == S::Stale;
        case S::Stale: return to == S::Staged || to == S::Overtaken;
        case S::Reserved: return to == S::Staged || to == S::Put || to == S::Opened;
        case S::Put: return to == S::PutBack;
        default: return false;
    }
}

}  // namespace sorelune
