// The vector-math forms at register level: for one name of every distinct
// (form, class, width, result) over the vector-math tables, a first call
// (slow path) and a later one (fast path) with poisoned registers and stack
// sentinels, against the recording stand-ins. What reaches the routine, what
// VMLSETMODE_ passes on, what comes back, what is left of the caller's stack
// and callee-saved registers. Each case runs in a child process of its own,
// so its first call always meets an empty slot.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "harness.h"
#include "probe.h"
#include "table_rows.h"

namespace {

constexpr int kIntRegs = 6, kVecRegs = 8;

// Memory behind the caller's pointers: one 16-byte cell per argument, with a
// value whose halves and upper bytes tell a 4-byte read from an 8-byte one.
struct Cells {
  alignas(16) uint8_t cell[12][16];
};

struct Case {
  TableRow row;
};
void PrintTo(const Case &c, std::ostream *os) { *os << c.row.names[0]; }

std::vector<Case> cases() {
  std::map<std::string, Case> by_key;
  std::istringstream tables(QNT_VM_TABLES);
  for (std::string table; std::getline(tables, table, ',');)
    for (const TableRow &r : read_table(table))
      if (r.form.compare(0, 3, "vm-") == 0)
        by_key.emplace(r.form + "/" + r.params + "/" + std::to_string(r.width) + "/" + r.result,
                       Case{r});
  std::vector<Case> out;
  for (auto &c : by_key) out.push_back(c.second);
  return out;
}

// Where an argument of the C form travels: integer or vector register, or
// stack word (reg < 0).
struct Slot {
  bool vector;
  int reg, word;
};
std::vector<Slot> c_layout(const std::string &cls) {
  std::vector<Slot> out;
  int ints = 0, vecs = 0, words = 0;
  for (char c : cls) {
    bool vector = c == 'S' || c == 'D' || c == 'C' || c == 'Z';
    int need = c == 'Z' ? 2 : 1;
    if (!vector && ints < kIntRegs) out.push_back({false, ints++, -1});
    else if (vector && vecs + need <= kVecRegs) out.push_back({true, vecs, -1}), vecs += need;
    else out.push_back({vector, -1, words++});
  }
  return out;
}

uint64_t word_at(const uint8_t *p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// A by-reference call: argument k is the address of cell k, or for an array
// an address that must never be read (the poisoned register value).
void by_reference(const std::string &cls, bool mode, HarnessIn &in, Cells &cells) {
  int n = int(cls.size()) + (mode ? 1 : 0);
  for (int k = 0; k < n; ++k) {
    for (int b = 0; b < 16; ++b) cells.cell[k][b] = uint8_t(0x90 + 16 * k + b);
    cells.cell[k][3] = 0xF0;  // a negative 32-bit value with distinct upper bytes
    bool array = k < int(cls.size()) && cls[k] == 'A';
    uint64_t address = array ? 0xDEAD000000000000ULL | k : reinterpret_cast<uint64_t>(cells.cell[k]);
    if (k < kIntRegs) in.gpr[k] = address;
    else in.stack[k - kIntRegs] = address;
  }
}

// What the routine must have received for argument k.
void expect_value(char cls, int width, const uint8_t *cell, uint64_t reg_in, const uint8_t *xmm_in,
                  bool by_ref, bool declared, const ProbeRegs &got, const Slot &s,
                  uint64_t pointer) {
  static const uint8_t zero[16] = {};
  if (!s.vector) {
    uint64_t want = reg_in;
    if (by_ref && cls == 'A') want = pointer;
    if (by_ref && cls == 'N')
      want = width == 8 ? word_at(cell) : uint64_t(int64_t(int32_t(word_at(cell))));
    if (by_ref && cls == 'I') want = word_at(cell) & 0xFFFFFFFFu;
    uint64_t have = s.reg >= 0 ? got.gpr[s.reg] : got.stack[s.word];
    EXPECT_EQ(have, want) << "argument of class " << cls;
    return;
  }
  int bytes = cls == 'S' ? 4 : cls == 'C' && !by_ref ? 16 : 8;
  for (int half = 0; half < (cls == 'Z' ? 2 : 1); ++half) {
    const uint8_t *want = by_ref ? cell + 8 * half : xmm_in + 16 * half;
    const uint8_t *have = got.xmm[s.reg + half];
    int b = declared || by_ref ? bytes : 16;
    EXPECT_EQ(std::memcmp(have, want, b), 0) << "xmm" << s.reg + half;
    EXPECT_EQ(std::memcmp(have + b, zero, 16 - b), 0) << "xmm" << s.reg + half << " upper part";
  }
}

void slow_then_fast_path(const TableRow &row) {
  void *entry = dlsym(RTLD_DEFAULT, row.names[0].c_str());
  ASSERT_NE(entry, nullptr);
  bool wrapper = row.form == "vm-cwrap" || row.form == "vm-fwrap";
  bool by_ref = row.form == "vm-fort" || row.form == "vm-fwrap" ||
                (row.form == "vm-widen" && row.width != 0);
  std::vector<Slot> layout = c_layout(row.params);
  ProbeResult result;
  probe_default_result(&result);
  if (row.form == "vm-widen") {
    result.rax = 0x1234567887654321ULL;
    probe_set_result(&result);
  }
  for (int pass = 0; pass < 2; ++pass) {
    bool slow = pass == 0;
    SCOPED_TRACE(row.names[0] + (slow ? " slow path" : " fast path"));
    HarnessIn in = harness_poisoned(pass);
    Cells cells;
    if (by_ref) by_reference(row.params, wrapper, in, cells);
    HarnessIn sent = in;  // the harness reads `in`; keep what was passed
    HarnessOut out{};
    unsigned before = probe_count();
    qnt_harness_call(entry, &in, &out);
    ASSERT_EQ(probe_count(), before + (wrapper ? 3 : 1));
    const ProbeRecord *routine = probe_at(before + (wrapper ? 1 : 0));
    ASSERT_NE(routine, nullptr);
    EXPECT_STREQ(routine->link, row.link.c_str());
    EXPECT_STREQ(routine->lib, "libqnt_zarvo_lp64.so.2");

    if (wrapper) {
      // VMLSETMODE_ with the requested mode's low 32 bits, then with the
      // previous mode (the low half of the stand-in's result).
      const ProbeRecord *set = probe_at(before), *reset = probe_at(before + 2);
      EXPECT_STREQ(set->link, "vmlSetMode");
      EXPECT_STREQ(reset->link, "vmlSetMode");
      int n = int(row.params.size());
      uint64_t mode;
      if (by_ref) {
        mode = word_at(cells.cell[n]) & 0xFFFFFFFFu;
      } else {
        std::vector<Slot> with_mode = c_layout(row.params + "N");
        const Slot &m = with_mode.back();
        mode = (m.reg >= 0 ? sent.gpr[m.reg] : sent.stack[m.word]) & 0xFFFFFFFFu;
      }
      EXPECT_EQ(set->regs.gpr[0], mode);
      EXPECT_EQ(reset->regs.gpr[0], PROBE_DEFAULT_RAX & 0xFFFFFFFFu);
    }

    if (row.form == "vm-widen") {
      if (!row.params.empty()) {
        uint64_t want = by_ref ? word_at(cells.cell[0]) & 0xFFFFFFFFu : sent.gpr[0] & 0xFFFFFFFFu;
        EXPECT_EQ(routine->regs.gpr[0], want);
      }
      EXPECT_EQ(out.rax, row.result == "U" ? 0x87654321ULL : 0xFFFFFFFF87654321ULL);
    } else {
      // Each argument where the routine's declaration puts it. The C wrapper
      // passes its scalars at their declared widths on both paths.
      for (size_t k = 0; k < row.params.size(); ++k) {
        const Slot &s = layout[k];
        uint64_t reg_in = 0;
        const uint8_t *xmm_in = nullptr;
        if (!s.vector) reg_in = s.reg >= 0 ? sent.gpr[s.reg] : sent.stack[s.word];
        else xmm_in = sent.xmm[s.reg];
        uint64_t pointer = k < size_t(kIntRegs) ? sent.gpr[k] : sent.stack[k - kIntRegs];
        expect_value(row.params[k], row.width, cells.cell[k], reg_in, xmm_in, by_ref,
                     slow || wrapper, routine->regs, s, pointer);
      }
      if (!wrapper) {  // jumped to: %rax held the routine, its results come back
        void *fn = dlsym(dlopen("libqnt_zarvo_lp64.so.2", RTLD_NOW | RTLD_NOLOAD),
                         row.link.c_str());
        bool jumps = true;
        for (const Slot &s : layout) jumps = jumps && (s.reg >= 0);
        if (jumps) {
          EXPECT_EQ(routine->regs.rax, reinterpret_cast<uint64_t>(fn));
        }
        EXPECT_EQ(out.rax, result.rax);
        EXPECT_EQ(out.rdx, result.rdx);
        EXPECT_EQ(std::memcmp(out.xmm0, result.xmm0, 16), 0);
      }
    }
    EXPECT_EQ(std::memcmp(out.stack, sent.stack, sizeof sent.stack), 0) << "caller's stack words";
    EXPECT_TRUE(harness_preserved(&out));
  }
}

class VmForms : public ::testing::TestWithParam<Case> {};

// The names of one unit share a slot, and the parent never calls an entry:
// a child forked per case meets empty slots without a process start.
TEST_P(VmForms, SlowThenFastPath) {
  std::fflush(stdout);
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    slow_then_fast_path(GetParam().row);
    std::fflush(stdout);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the case failed in its child (its messages are above), status " << status;
}

INSTANTIATE_TEST_SUITE_P(Shapes, VmForms, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                           return info.param.row.names[0];
                         });

}  // namespace

extern "C" int QNT_Set_Threading_Layer(int code);

namespace {
// The sequential layer, chosen before any test runs: no threading runtime.
const int kLayer = QNT_Set_Threading_Layer(1);
}  // namespace
