// Strided vector functions at register level. For every signature class of
// the strided tables and every name shape but the C plain one (which the
// forms test covers with the jump form): the first call of a unit of its
// own (slow path) and a later call (fast path), with poisoned registers and
// sentinel stack words. Checked: what the routine receives in registers and
// stack words, what VMLSETMODE_ is given around it, and that the caller's
// stack words and callee-saved registers are as the caller left them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "harness.h"
#include "probe.h"
#include "table_rows.h"

namespace {

constexpr int kIntRegs = 6, kVecRegs = 8;
constexpr char kInterface[] = "libqnt_zarvo_lp64.so.2";

struct Shape {
  TableRow row;  // one name variant: its form, INTEGER width and class
  bool fresh;    // no other shape calls a name of its unit first
};

void PrintTo(const Shape &s, std::ostream *os) { *os << s.row.names[0]; }

// One name per (form, class, width), each from a unit that no other shape
// calls: the real tables first, the fixture's extra units after them.
std::vector<Shape> shapes() {
  std::vector<std::string> keys;
  std::map<std::string, std::vector<TableRow>> candidates;
  std::istringstream tables(QNT_STRIDED_TABLES "," QNT_STRIDED_FIXTURE);
  for (std::string table; std::getline(tables, table, ',');) {
    for (const TableRow &r : read_table(table)) {
      if (r.form != "vm-cwrap" && r.form != "vm-fort" && r.form != "vm-fwrap") continue;
      std::string key = r.form + "/" + r.params + "/" + std::to_string(r.width);
      if (!candidates.count(key)) keys.push_back(key);
      candidates[key].push_back(r);
    }
  }
  std::vector<Shape> out;
  std::set<std::string> used{"vsErfI"};  // the names test's unit
  for (const std::string &key : keys) {
    Shape s{candidates[key][0], false};
    for (const TableRow &r : candidates[key])
      if (used.insert(r.link).second) {
        s = Shape{r, true};
        break;
      }
    out.push_back(s);
  }
  return out;
}

// What the routine must find: integer registers, vector registers (the
// bytes compared, the rest of the register zero) and its stack words.
struct Expected {
  bool has_gpr[kIntRegs] = {};
  uint64_t gpr[kIntRegs] = {};
  int xmm_bytes[kVecRegs] = {};
  uint8_t xmm[kVecRegs][16] = {};
  std::vector<uint64_t> stack;
  uint32_t mode = 0;  // what the first VMLSETMODE_ call must read
};

// One call: the registers and stack words of the caller, the values behind
// the Fortran pointers (a 16-byte cell per argument, the mode's last), and
// the expectation.
struct Call {
  HarnessIn in;
  alignas(16) uint8_t cells[13][16];
  Expected want;
};

// Poisoned inputs: distinctive upper halves, sign bits set in the low
// halves, every vector byte distinct, sentinel stack words.
void poison(HarnessIn &in, uint64_t seed) {
  for (int i = 0; i < kIntRegs; ++i) in.gpr[i] = (0xA5A50000ULL + seed + i) << 32 | (0x800010C0u + i);
  in.rax = 0x7777777700000008ULL;
  for (int r = 0; r < kVecRegs; ++r)
    for (int b = 0; b < 16; ++b) in.xmm[r][b] = uint8_t(0x80 + r * 16 + b + seed);
  for (int w = 0; w < HARNESS_STACK_WORDS; ++w) in.stack[w] = 0x57AC000000000000ULL | (seed << 8) | w;
}

bool integer_class(char c) { return c == 'N' || c == 'A' || c == 'P'; }

void build(Call &c, const TableRow &r, uint64_t seed) {
  poison(c.in, seed);
  const std::string &cls = r.params;
  bool by_ref = r.form == "vm-fort" || r.form == "vm-fwrap";
  bool wrapper = r.form == "vm-cwrap" || r.form == "vm-fwrap";
  int n = int(cls.size());
  // By reference: argument k's pointer in register k or stack word k - 6.
  auto place = [&](int k, uint64_t v) { (k < kIntRegs ? c.in.gpr[k] : c.in.stack[k - kIntRegs]) = v; };
  for (int k = 0; k <= n; ++k) {
    for (int b = 0; b < 16; ++b) c.cells[k][b] = uint8_t(0x11 * (k + 1) + b * 3 + seed);
    uint64_t integer = (0x12345600ULL + k) << 32 | (0x80000000u + 0x100u * k + seed);
    if (k < n && cls[k] == 'N') std::memcpy(c.cells[k], &integer, 8);
    if (by_ref && k < n) {
      place(k, cls[k] == 'A' ? 0xA000000000000000ULL | k << 8 | seed
                             : reinterpret_cast<uint64_t>(c.cells[k]));
    }
  }
  int ci = 0, cv = 0;
  for (int k = 0; k < n; ++k) {
    char t = cls[k];
    if (integer_class(t)) {
      uint64_t v;
      if (!by_ref) {
        v = ci < kIntRegs ? c.in.gpr[ci] : c.in.stack[ci - kIntRegs];
      } else if (t == 'A') {
        v = k < kIntRegs ? c.in.gpr[k] : c.in.stack[k - kIntRegs];
      } else {
        int64_t whole;
        int32_t low;
        std::memcpy(&whole, c.cells[k], 8);
        std::memcpy(&low, c.cells[k], 4);
        v = r.width == 8 ? uint64_t(whole) : uint64_t(int64_t(low));
      }
      if (ci < kIntRegs) {
        c.want.has_gpr[ci] = true;
        c.want.gpr[ci] = v;
      } else {
        c.want.stack.push_back(v);
      }
      ++ci;
      continue;
    }
    // A scalar: by value at its declared width, or read through its pointer.
    const uint8_t *from = by_ref ? c.cells[k] : c.in.xmm[cv];
    if (t == 'Z') {
      std::memcpy(c.want.xmm[cv], from, 8);
      std::memcpy(c.want.xmm[cv + 1], by_ref ? from + 8 : c.in.xmm[cv + 1], 8);
      c.want.xmm_bytes[cv] = c.want.xmm_bytes[cv + 1] = 8;
      cv += 2;
      continue;
    }
    int bytes = t == 'S' ? 4 : t == 'C' && !by_ref ? 16 : 8;
    std::memcpy(c.want.xmm[cv], from, bytes);
    c.want.xmm_bytes[cv++] = bytes;
  }
  if (!wrapper) return;
  if (by_ref) {  // the mode's pointer follows the class's pointers
    uint64_t mode = 0x5A5A5A5A00000000ULL | (0x100 + seed);
    std::memcpy(c.cells[n], &mode, 8);
    place(n, reinterpret_cast<uint64_t>(c.cells[n]));
    c.want.mode = uint32_t(mode);
  } else {  // the next integer-class argument after the class's
    c.want.mode = uint32_t(ci < kIntRegs ? c.in.gpr[ci] : c.in.stack[ci - kIntRegs]);
  }
}

void expect_routine(const Call &c, const TableRow &r, const ProbeRecord *rec) {
  EXPECT_STREQ(rec->link, r.link.c_str());
  EXPECT_STREQ(rec->lib, kInterface);
  for (int i = 0; i < kIntRegs; ++i) {
    if (!c.want.has_gpr[i]) continue;
    EXPECT_EQ(rec->regs.gpr[i], c.want.gpr[i]) << "integer register " << i;
  }
  static const uint8_t zero[16] = {};
  for (int v = 0; v < kVecRegs; ++v) {
    int bytes = c.want.xmm_bytes[v];
    if (bytes == 0) continue;
    EXPECT_EQ(std::memcmp(rec->regs.xmm[v], c.want.xmm[v], bytes), 0) << "xmm" << v;
    EXPECT_EQ(std::memcmp(rec->regs.xmm[v] + bytes, zero, 16 - bytes), 0) << "xmm" << v << " upper";
  }
  for (size_t w = 0; w < c.want.stack.size(); ++w)
    EXPECT_EQ(rec->regs.stack[w], c.want.stack[w]) << "stack word " << w;
  bool jump = r.form == "jump" || (r.form == "vm-fort" && c.want.stack.empty());
  if (jump) {  // the routine finds the caller's stack as it is
    EXPECT_EQ(std::memcmp(rec->regs.stack, c.in.stack, sizeof c.in.stack), 0);
  }
}

// Calls one name variant as `build` prepares it and checks what reached
// VMLSETMODE_ and the routine and what the caller got back.
void run(const TableRow &row, uint64_t seed) {
  void *entry = dlsym(RTLD_DEFAULT, row.names[0].c_str());
  ASSERT_NE(entry, nullptr) << row.names[0];
  bool wrapper = row.form == "vm-cwrap" || row.form == "vm-fwrap";
  static Call c;
  c = Call{};
  build(c, row, seed);
  HarnessOut out{};
  unsigned before = probe_count();
  qnt_harness_call(entry, &c.in, &out);
  ASSERT_EQ(probe_count(), before + (wrapper ? 3 : 1));
  if (wrapper) {  // the requested mode, the routine, then the previous mode
    const ProbeRecord *set = probe_at(before), *back = probe_at(before + 2);
    EXPECT_STREQ(set->link, "vmlSetMode");
    EXPECT_EQ(uint32_t(set->regs.gpr[0]), c.want.mode);
    EXPECT_STREQ(back->link, "vmlSetMode");
    EXPECT_EQ(uint32_t(back->regs.gpr[0]), uint32_t(PROBE_DEFAULT_RAX));
  }
  expect_routine(c, row, probe_at(before + (wrapper ? 1 : 0)));
  EXPECT_EQ(std::memcmp(out.stack, c.in.stack, sizeof c.in.stack), 0) << "caller's stack words";
  EXPECT_TRUE(harness_preserved(&out));
}

class Strided : public ::testing::TestWithParam<Shape> {};

TEST_P(Strided, SlowThenFastPath) {
  const TableRow &row = GetParam().row;
  ASSERT_TRUE(GetParam().fresh) << "no unit of its own: the fixture needs another unit of "
                                << row.params;
  probe_reset();
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(row.names[0] + (pass == 0 ? " slow path" : " fast path"));
    run(row, pass);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Strided, ::testing::ValuesIn(shapes()),
                         [](const ::testing::TestParamInfo<Shape> &info) {
                           return info.param.row.names[0];
                         });

// A first call through the Fortran wrapper of a unit no shape above uses
// fills the one slot for all twelve names: each reaches the C name's
// routine with what its shape hands on, and each name is an entry of its
// own.
TEST(StridedNames, TwelveEntriesShareOneSlot) {
  std::vector<TableRow> unit;
  std::istringstream tables(QNT_STRIDED_TABLES);
  for (std::string table; std::getline(tables, table, ',');)
    for (const TableRow &r : read_table(table))
      if (r.link == "vsErfI") unit.push_back(r);
  ASSERT_EQ(unit.size(), 12u);
  EXPECT_EQ(unit[7].names[0], "VMSERFI_64_");
  std::swap(unit[0], unit[7]);
  std::set<void *> entries;
  probe_reset();
  for (const TableRow &r : unit) {
    SCOPED_TRACE(r.names[0]);
    entries.insert(dlsym(RTLD_DEFAULT, r.names[0].c_str()));
    run(r, 7);
  }
  EXPECT_EQ(entries.size(), 12u);
}

// The strided tables against the totals of functions, units per class,
// names and name shapes.
TEST(StridedNames, Totals) {
  std::set<std::string> names, units;
  std::map<std::string, int> forms;
  std::map<std::string, std::set<std::string>> classes;
  std::istringstream tables(QNT_STRIDED_TABLES);
  for (std::string table; std::getline(tables, table, ',');) {
    for (const TableRow &r : read_table(table)) {
      ASSERT_EQ(r.names.size(), 1u) << r.names[0] << ": every name is an entry of its own";
      EXPECT_TRUE(names.insert(r.names[0]).second) << r.names[0];
      units.insert(r.link);
      ++forms[r.form];
      if (r.form != "jump") classes[r.params].insert(r.link);
    }
  }
  EXPECT_EQ(names.size(), 2736u);
  EXPECT_EQ(units.size(), 228u);
  EXPECT_EQ(forms["jump"], 456);
  EXPECT_EQ(forms["vm-cwrap"], 456);
  EXPECT_EQ(forms["vm-fort"], 912);
  EXPECT_EQ(forms["vm-fwrap"], 912);
  const std::pair<const char *, size_t> per_class[] = {
      {"NANAN", 124 + 40}, {"NANANAN", 36 + 12 + 6}, {"NANSAN", 3}, {"NANDAN", 3},
      {"NANCAN", 1},       {"NANZAN", 1},            {"NANANSSSSAN", 1}, {"NANANDDDDAN", 1}};
  for (const auto &c : per_class) EXPECT_EQ(classes[c.first].size(), c.second) << c.first;
  EXPECT_EQ(classes.size(), 8u);
}

// Names the naming rule gives, letters between digits and the final I of
// stems ending in "pi" included; and spellings it does not give.
TEST(StridedNames, CaseFoldedNames) {
  for (const char *name :
       {"VSPOW2O3I_", "vspow2o3i_", "VDLOG10I_", "vdlog10i_64_", "vmdI0I", "VMDI0I_", "vmsLnI",
        "VSSINCOSPII_", "vssincospii_64_", "VDSINCOSPII_", "vdsincospii_64_", "vssinpii_",
        "VMDATAN2PII_64_", "vsatan2pii_", "vmsacospii_", "VCCISI_", "vmccisi_64_", "VZLOG10I_",
        "VMZLOG10I_", "vzlog10i_", "vmzlog10i_", "VZMULBYCONJI_64_", "vmzmulbyconji_",
        "vmzpowxi_64_", "VDLINEARFRACI_64_", "vmdlinearfraci_", "vmdLinearFracI_64"})
    EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
  for (const char *name : {"vsSinCospiI_", "vssincospiI_", "vdErfI_64_", "vmdErfI_",
                           "VMDERFI_64", "VDERFI64_"})
    EXPECT_EQ(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}

}  // namespace

extern "C" int QNT_Set_Threading_Layer(int code);

int main(int argc, char **argv) {
  QNT_Set_Threading_Layer(1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
