// The recording stand-ins are the eyes of every register-level test: a
// capture entry that loses the upper half of a register, shifts a stack word
// or clobbers a callee-saved register would make those tests pass or fail for
// the wrong reason. Here the harness calls a stand-in routine directly, so
// whatever the record shows must be exactly what the harness loaded.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "harness.h"
#include "probe.h"

extern "C" void probe_self_entry(void);

namespace {

struct Case {
  const char *what;
  uint64_t seed;       // every register and stack word is derived from it
  bool custom_result;  // probe_set_result before the call, else the default result
};

const Case kCases[] = {
    {"poisoned upper halves", 0xDEADBEEF00000000ULL, false},
    {"all bits set", 0xFFFFFFFFFFFFFFFFULL, true},
    {"small values", 0x0000000000000010ULL, true},
};

uint64_t word(uint64_t seed, int i) { return seed ^ (0x0101010101010101ULL * uint64_t(i + 1)); }

HarnessIn input_for(uint64_t seed) {
  HarnessIn in{};
  for (int i = 0; i < 6; ++i) in.gpr[i] = word(seed, i);
  in.rax = word(seed, 6);
  for (int r = 0; r < 8; ++r)
    for (int b = 0; b < 16; ++b)
      in.xmm[r][b] = uint8_t(word(seed, 7 + r) >> (b % 8 * 8)) ^ uint8_t(b);
  for (int i = 0; i < HARNESS_STACK_WORDS; ++i)
    in.stack[i] = word(seed, 20 + i) ^ 0xA5A5000000000000ULL;
  return in;
}

ProbeResult result_for(uint64_t seed) {
  ProbeResult r{};
  r.rax = ~seed;
  r.rdx = seed ^ 0x1234567890ABCDEFULL;
  for (int b = 0; b < 16; ++b) {
    r.xmm0[b] = uint8_t(0x40 + b);
    r.xmm1[b] = uint8_t(0x80 + b);
  }
  return r;
}

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.what; }

class ProbeCapture : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { probe_reset(); }
  void TearDown() override { probe_reset(); }
};

TEST_P(ProbeCapture, RecordsExactlyWhatTheCallerPassedAndReturnsTheResult) {
  const Case &c = GetParam();
  HarnessIn in = input_for(c.seed);
  ProbeResult expected;
  if (c.custom_result) {
    expected = result_for(c.seed);
    probe_set_result(&expected);
  } else {
    probe_default_result(&expected);
  }
  HarnessOut out{};
  qnt_harness_call(reinterpret_cast<void *>(&probe_self_entry), &in, &out);

  ASSERT_EQ(probe_count(), 1u);
  const ProbeRecord *r = probe_at(0);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->lib, "libqnt_probe_self.so");
  EXPECT_STREQ(r->link, "probe_self_entry");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r->regs.gpr[i], in.gpr[i]) << "integer register " << i;
  EXPECT_EQ(r->regs.rax, in.rax);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(0, memcmp(r->regs.xmm[x], in.xmm[x], 16)) << "xmm" << x;
  for (int i = 0; i < PROBE_STACK_WORDS; ++i)
    EXPECT_EQ(r->regs.stack[i], in.stack[i]) << "stack word " << i;

  EXPECT_EQ(out.rax, expected.rax);
  EXPECT_EQ(out.rdx, expected.rdx);
  EXPECT_EQ(0, memcmp(out.xmm0, expected.xmm0, 16));
  EXPECT_EQ(0, memcmp(out.xmm1, expected.xmm1, 16));
  EXPECT_TRUE(harness_preserved(&out));
  for (int i = 0; i < HARNESS_STACK_WORDS; ++i)
    EXPECT_EQ(out.stack[i], in.stack[i]) << "stack word " << i;
}

INSTANTIATE_TEST_SUITE_P(Patterns, ProbeCapture, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                           std::string name = info.param.what;
                           for (char &ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
