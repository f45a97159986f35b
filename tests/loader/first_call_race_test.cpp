// Many threads making the first call of one entry point at the same moment:
// they queue on the resolution lock, each reaches the routine, the libraries
// are loaded once, and the slot ends set. A deadlock ends the driver through
// its watchdog and fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layout.h"

namespace {

constexpr int kThreads = 16;
constexpr int kRounds = 5;  // fresh processes: each round is a new first call
const std::string kAnswer = "ret 5ec0de0000000001";

TEST(FirstCallRace, EveryThreadReachesTheRoutineAndTheSlotEndsSet) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Layout l;
    l.Standard();
    // The locked call can only return if the slot is set: an empty slot
    // would make it wait for the lock its own thread holds.
    Outcome o = l.Drive({"race", "QNT_Get_Max_Threads", std::to_string(kThreads), "locked-call",
                         "QNT_Get_Max_Threads"});
    EXPECT_EQ(o.out, Lines(std::vector<std::string>(kThreads + 1, kAnswer)));
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 0);

    std::vector<std::string> calls = l.Log("call");
    EXPECT_EQ(calls.size(), size_t(kThreads + 1));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "libqnt_zarvo_lp64.so.2 QNT_GET_MAX_THREADS"),
              kThreads + 1);
    EXPECT_EQ(l.Opened(),
              (std::vector<std::string>{"libqnt_core.so.2", "libqsrt5.so",
                                        "libqnt_zarvo_thread.so.2", "libqnt_zarvo_lp64.so.2"}));
  }
}

}  // namespace
