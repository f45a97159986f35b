// The service trampolines at register level: for every distinct parameter
// signature of the table, the first call (slow path) and a later call (fast
// path) with poisoned upper halves and sentinel stack words, checking what
// reaches the routine and what comes back to the caller.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "harness.h"
#include "probe.h"
#include "table_rows.h"

namespace {

// Poisoned inputs: every integer register has a distinctive upper half, every
// vector register a distinctive pattern in all 16 bytes.
HarnessIn poisoned(uint64_t seed) {
  HarnessIn in{};
  for (int i = 0; i < 6; ++i) in.gpr[i] = (0xA5A50000ULL + seed + i) << 32 | (0x1000u + i);
  in.rax = 0x7777777700000008ULL;
  for (int r = 0; r < 8; ++r)
    for (int b = 0; b < 16; ++b) in.xmm[r][b] = uint8_t(0x80 + r * 16 + b);
  for (int w = 0; w < HARNESS_STACK_WORDS; ++w) in.stack[w] = 0x57AC000000000000ULL | (seed << 8) | w;
  return in;
}

void exit_hook(int) {}

// One representative row per signature (form, parameters, result).
std::vector<TableRow> one_per_signature() {
  std::map<std::string, TableRow> by_signature;
  for (const TableRow &r : read_table(QNT_SERVICE_TABLE))
    by_signature.emplace(r.form + "/" + r.params + "/" + r.result, r);
  std::vector<TableRow> out;
  for (auto &s : by_signature) out.push_back(s.second);
  return out;
}

}  // namespace

// Readable test names and failure messages for a row.
void PrintTo(const TableRow &row, std::ostream *os) { *os << row.names[0]; }

namespace {

class ServiceForms : public ::testing::TestWithParam<TableRow> {};

const ProbeRecord *call(void *entry, const HarnessIn &in, HarnessOut &out) {
  unsigned before = probe_count();
  qnt_harness_call(entry, &in, &out);
  EXPECT_EQ(probe_count(), before + 1) << "the routine was not entered exactly once";
  return probe_at(before);
}

// What the routine must see of each declared register parameter.
void expect_parameters(const TableRow &row, const HarnessIn &in, const ProbeRegs &got,
                       bool slow) {
  int ints = 0, xmms = 0;
  for (char cls : row.params) {
    if (cls == 'D') {
      // A double is kept as 8 bytes: after the slow path the rest is clear.
      EXPECT_EQ(std::memcmp(got.xmm[xmms], in.xmm[xmms], 8), 0);
      uint8_t zero[8] = {};
      if (slow) {
        EXPECT_EQ(std::memcmp(got.xmm[xmms] + 8, zero, 8), 0) << "xmm" << xmms;
      } else {
        EXPECT_EQ(std::memcmp(got.xmm[xmms], in.xmm[xmms], 16), 0) << "xmm" << xmms;
      }
      ++xmms;
      continue;
    }
    uint64_t want = in.gpr[ints];
    if (cls == 'I' && slow) want &= 0xFFFFFFFFu;  // declared width: upper half cleared
    EXPECT_EQ(got.gpr[ints], want) << "integer register " << ints << " (" << cls << ")";
    ++ints;
  }
  if (!slow) {  // the fast path touches no register but the transfer's own
    for (int i = ints; i < 6; ++i) EXPECT_EQ(got.gpr[i], in.gpr[i]) << "register " << i;
  }
}

TEST_P(ServiceForms, SlowThenFastPath) {
  const TableRow &row = GetParam();
  void *entry = dlsym(RTLD_DEFAULT, row.names[0].c_str());
  ASSERT_NE(entry, nullptr);
  for (int pass = 0; pass < 2; ++pass) {
    bool slow = pass == 0;
    HarnessIn in = poisoned(pass);
    if (row.form == "setter") in.gpr[0] = reinterpret_cast<uint64_t>(&exit_hook);
    HarnessOut out{};
    const ProbeRecord *rec = call(entry, in, out);
    ASSERT_NE(rec, nullptr);
    SCOPED_TRACE(row.names[0] + (slow ? " slow path" : " fast path"));
    EXPECT_STREQ(rec->link, row.link.c_str());
    EXPECT_STREQ(rec->lib, "libqnt_zarvo_lp64.so.2");
    expect_parameters(row, in, rec->regs, slow);

    // At the jump %rax holds the routine, or 0 for a variadic routine.
    void *routine = dlsym(dlopen("libqnt_zarvo_lp64.so.2", RTLD_NOW | RTLD_NOLOAD),
                          row.link.c_str());
    EXPECT_EQ(rec->regs.rax, row.form == "jump-va" ? 0 : reinterpret_cast<uint64_t>(routine));

    // The caller's stack arguments reach the routine where the caller put
    // them and are left unchanged.
    EXPECT_EQ(std::memcmp(rec->regs.stack, in.stack, sizeof in.stack), 0);
    EXPECT_EQ(std::memcmp(out.stack, in.stack, sizeof in.stack), 0);

    // The routine's results come back untouched, callee-saved registers and
    // the stack pointer as the caller left them.
    ProbeResult result;
    probe_default_result(&result);
    EXPECT_EQ(out.rax, result.rax);
    EXPECT_EQ(out.rdx, result.rdx);
    EXPECT_EQ(std::memcmp(out.xmm0, result.xmm0, 16), 0);
    EXPECT_EQ(std::memcmp(out.xmm1, result.xmm1, 16), 0);
    EXPECT_TRUE(harness_preserved(&out));
  }
}

INSTANTIATE_TEST_SUITE_P(Signatures, ServiceForms, ::testing::ValuesIn(one_per_signature()),
                         [](const ::testing::TestParamInfo<TableRow> &info) {
                           return info.param.names[0];
                         });

// The tests below use names that no signature above is represented by, so
// that each signature's first call really is its slow path.

// All names of a set reach the routine through one slot: once one name has
// resolved, the others take the fast path without another lookup.
TEST(ServiceNames, AliasesShareTheSlot) {
  const char *names[] = {"second", "SECOND_64", "second_64_", "SECOND"};
  for (const char *name : names) {
    auto fn = reinterpret_cast<double (*)()>(dlsym(RTLD_DEFAULT, name));
    ASSERT_NE(fn, nullptr) << name;
    unsigned before = probe_count();
    EXPECT_EQ(fn(), PROBE_DEFAULT_XMM0) << name;
    ASSERT_EQ(probe_count(), before + 1);
    EXPECT_STREQ(probe_at(before)->link, "SECOND");
  }
}

// Each error-callback name resolves its own name.
TEST(ServiceNames, CallbackNamesResolveThemselves) {
  for (const char *name : {"xerbla_", "xerbla", "cdecl_xerbla", "qnt_serv_iface_xerbla"}) {
    auto fn = reinterpret_cast<void (*)(const char *, const int *, int)>(dlsym(RTLD_DEFAULT, name));
    ASSERT_NE(fn, nullptr) << name;
    unsigned before = probe_count();
    int info = 3;
    fn("DGEMM", &info, 5);
    ASSERT_EQ(probe_count(), before + 1);
    EXPECT_STREQ(probe_at(before)->link, name);
    EXPECT_EQ(probe_at(before)->regs.gpr[2] & 0xFFFFFFFFu, 5u) << "hidden length forwarded";
  }
}

}  // namespace

extern "C" int QNT_Set_Threading_Layer(int code);

int main(int argc, char **argv) {
  QNT_Set_Threading_Layer(1);  // sequential: no threading runtime needed
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
