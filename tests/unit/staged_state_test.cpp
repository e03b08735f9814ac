// The moves a staged file may make, and those it may not.
#include "file_commit/staged_state.h"

#include <gtest/gtest.h>

namespace sorelune {
namespace {

using S = StagedState;

TEST(StagedState, AFileMovesOnlyAlongTheCommitsWay) {
    const struct {
        S from;
        S to;
        bool allowed;
    } cases[] = {
        // The way of a commit, and of a rename that was refused.
        {S::Opened, S::Staged, true},    {S::Staged, S::Reserved, true},  {S::Reserved, S::Put, true},
        {S::Put, S::PutBack, true},      {S::Reserved, S::Opened, true},  {S::Staged, S::Stale, true},
        {S::Stale, S::Staged, true},     {S::Stale, S::Overtaken, true},  {S::Reserved, S::Staged, true},
        // Giving up, from wherever a file is under way.
        {S::Opened, S::Failed, true},    {S::Reserved, S::Damaged, true}, {S::Put, S::Damaged, true},
        {S::Put, S::Failed, true},
        // Steps skipped or taken back.
        {S::Opened, S::Reserved, false}, {S::Staged, S::Put, false},      {S::Stale, S::Reserved, false},
        {S::Put, S::Reserved, false},    {S::Opened, S::Overtaken, false}, {S::Staged, S::Overtaken, false},
        // Done is done: nothing moves a file that failed or was put back.
        {S::Failed, S::Staged, false},   {S::Failed, S::Failed, false},   {S::Damaged, S::Failed, false},
        {S::Overtaken, S::Damaged, false}, {S::PutBack, S::Damaged, false}, {S::PutBack, S::Put, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MayMove(c.from, c.to), c.allowed)
            << static_cast<int>(c.from) << " -> " << static_cast<int>(c.to);
    }
}

}  // namespace
}  // namespace sorelune
