// Where one file stands in a commit, and the moves between those states:
// pure rules, no calls.
#pragma once

namespace sorelune {

//                 Stage            Reserve
//   Opened ─────────────► Staged ──────────► Reserved ──► Put ──► PutBack
//     ▲                    ▲  │ Reserve       │ │  PutByRename / WriteOver
//     │ rename refused     │  ▼               │ │  PutBack
//     └────────────────────│ Stale            │ │
//                          │  │ (too long)    │ │
//         ReleaseReserve ────┴──│───────────────┘ │
//                             ▼                 ▼
//                          Overtaken   Failed / Damaged (from any state that failed)
//
// Opened:    what the platform tells of the original is known, and the
//            original is held (where there is one). Nothing staged yet, or
//            the rename fell back to writing in place: refused, or its file
//            written by another program before it was held again.
// Staged:    the copy is written and checked against the original's bytes.
// Stale:     the original changed since it was staged: to be staged again.
// Reserved:  the original is still as staged from; the space for longer
//            content is taken at its end where it is written over in place.
// Put:       the copy is in place.
// PutBack:   put back as before the commit, after a later file failed.
// Failed:    given up; the original is as it was.
// Overtaken: given up, as Failed, because another program kept changing it.
// Damaged:   given up with the original not as it was (space reserved that could not
//            be given back, a put-back that failed): only the journal knows.
enum class StagedState { Opened, Staged, Stale, Reserved, Put, PutBack, Failed, Overtaken, Damaged };

// Whether a file may move from `from` to `to`.
bool MayMove(StagedState from, StagedState to);

// Given up, one way or another.
inline bool HasFailed(StagedState state) {
    return state == StagedState::Failed || state == StagedState::Overtaken || state == StagedState::Damaged;
}

}  // namespace sorelune
