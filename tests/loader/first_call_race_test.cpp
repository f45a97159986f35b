// Many threads making the first call of one entry point at the same moment:
// they queue on the resolution lock, each reaches the routine, the libraries
// are loaded once, and the slot ends set. Many threads deciding the interface
// code at once: one code wins everywhere. A deadlock ends the driver through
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

// Threads deciding the interface code at once by three rules that disagree
// for this value (the environment rule gives 3, the cluster rule 0, the
// set-layer call 1): one code wins, every decider answers with it, and the
// interface library loaded is the one it names.
TEST(FirstCallRace, InterfaceDecidersAgreeOnOneCode) {
  const char *const kLibraries[] = {"libqnt_zarvo_lp64.so.2", "libqnt_zarvo_ilp64.so.2",
                                    "libqnt_gf_lp64.so.2", "libqnt_gf_ilp64.so.2"};
  for (int round = 0; round < 3 * kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Layout l;
    l.Standard();
    Outcome o = l.Drive({"race-interface", std::to_string(kThreads), "interface"},
                        {"QNT_INTERFACE_LAYER=ilp64,gnu"});
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = o.out.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(o.out.substr(at, end - at));
    ASSERT_EQ(lines.size(), size_t(kThreads + 1));
    const std::string &first = lines[0];
    ASSERT_TRUE(first == "ret 0" || first == "ret 1" || first == "ret 3") << first;
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(lines[i], first);
    int code = first.back() - '0';
    EXPECT_EQ(lines[kThreads], "interface " + std::to_string(code));
    std::vector<std::string> opened = l.Opened();
    EXPECT_EQ(std::count(opened.begin(), opened.end(), kLibraries[code]), 1);
    for (int other = 0; other < 4; ++other) {
      if (other == code) continue;
      EXPECT_EQ(std::count(opened.begin(), opened.end(), kLibraries[other]), 0);
    }
  }
}
