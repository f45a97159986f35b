// Generated trampolines at register level. For one row of every distinct
// shape (over every family table and the shape fixture's rows): the
// first call (slow path) and a later call (fast path), with poisoned upper
// halves and sentinel stack words, checking what reaches the routine, what
// comes back to the caller and what is left of the caller's stack.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "harness.h"
#include "probe.h"
#include "table_rows.h"

namespace {

constexpr int kIntRegs = 6, kVecRegs = 8;

void exit_hook(int) {}

struct Shape {
  TableRow row;
  std::string lib;  // the stand-in expected to serve it
};

// Readable failure messages: a shape is named by its row.
void PrintTo(const Shape &s, std::ostream *os) { *os << s.row.names[0]; }

// Integer-class parameters: 32-bit, pointer, 64-bit by value, byte,
// forwarded length, the 12-byte descriptor (two registers or two words).
bool is_integer(char cls) { return std::string("IPQBLR").find(cls) != std::string::npos; }

// What tells two rows apart at register level: the classes of the parameters
// that travel in registers, and, for the forms that copy them, those on the
// stack; the appended values; form, resolver, result and ending.
std::string shape_key(const TableRow &r) {
  std::string regs, stack;
  int ints = 0, vecs = 0;
  for (char cls : r.params) {
    if (cls == 'M') continue;  // further addresses, left on the caller's stack
    bool integer = is_integer(cls);
    int need = cls == 'Z' || cls == 'R' ? 2 : 1;
    bool in_register = integer ? ints + need <= kIntRegs : vecs + need <= kVecRegs;
    if (in_register) (integer ? ints : vecs) += need;
    (in_register ? regs : stack) += cls;
  }
  bool copies = r.form == "call" || r.form == "repass";
  return r.form + "/" + regs + "/" + (copies ? stack : std::to_string(stack.size() > 0)) + "/" +
         r.result + "/" + r.chars + "/" + r.batch + "/" + r.resolver + "/" + r.ending;
}

// The stand-in that serves a resolver: the device library of a device index,
// the cluster FFT core library for its own resolver, else the default
// interface library.
std::string device_library(const std::string &resolver) {
  static const char *const files[] = {
      "libqnt_sycl.so.5",        "libqnt_sycl_blas.so.5",   "libqnt_sycl_lapack.so.5",
      "libqnt_sycl_dft.so.5",    "libqnt_sycl_sparse.so.5", "libqnt_sycl_vm.so.5",
      "libqnt_sycl_rng.so.5",    "libqnt_sycl_stats.so.5",  "libqnt_sycl_data_fitting.so.5"};
  if (resolver.size() == 4 && resolver.compare(0, 3, "dev") == 0) return files[resolver[3] - '0'];
  if (resolver == "cdftcore") return "libqnt_cdft_core.so.2";
  return "libqnt_zarvo_lp64.so.2";
}

std::vector<Shape> shapes() {
  std::map<std::string, Shape> by_shape;
  auto add = [&](const std::string &table) {
    for (const TableRow &r : read_table(table)) {
      if (r.form == "own") continue;  // the family's own code, tested with it
      if (r.form.compare(0, 3, "vm-") == 0) continue;  // vector-math forms: tests/vm
      if (r.form.compare(0, 3, "ref") == 0 || r.form.compare(0, 6, "choose") == 0 ||
          r.form == "cell" || r.form == "verbose")
        continue;  // statistics forms: stats_forms_test
      std::string lib = device_library(r.resolver);
      by_shape.emplace(shape_key(r), Shape{r, lib});
    }
  };
  std::istringstream tables(QNT_FORM_TABLES);
  for (std::string table; std::getline(tables, table, ',');) add(table);
  std::vector<Shape> out;
  for (auto &s : by_shape) out.push_back(s.second);
  return out;
}

// What the routine must find in one vector register of a declared class:
// after the slow path only the declared bytes, the rest cleared; on the fast
// path the whole register as passed.
void expect_vector(const uint8_t *got, const uint8_t *in, int bytes, bool slow, int reg) {
  static const uint8_t zero[16] = {};
  if (!slow) bytes = 16;
  EXPECT_EQ(std::memcmp(got, in, bytes), 0) << "xmm" << reg;
  EXPECT_EQ(std::memcmp(got + bytes, zero, 16 - bytes), 0) << "xmm" << reg << " upper part";
}

// Checks every argument register and stack word the routine received. The
// re-passing form passes every parameter at its declared width on both
// paths; the others do so after the slow path only.
void expect_arguments(const TableRow &row, const HarnessIn &in, const ProbeRegs &got, bool slow) {
  bool repass = row.form == "repass", declared = slow || repass;
  int ints = 0, vecs = 0, stack = 0;
  std::vector<uint64_t> stack_want;  // the declared stack parameters as passed on
  for (char cls : row.params) {
    bool narrow = cls == 'I' || cls == 'L';
    if (cls == 'M') continue;  // further addresses: the caller's stack words, checked below
    if (cls == 'R') {  // 8 bytes whole, then the low 4 bytes of the next register
      if (ints + 2 > kIntRegs) {
        for (int k = 0; k < 2; ++k) stack_want.push_back(in.stack[stack++]);
        continue;
      }
      EXPECT_EQ(got.gpr[ints], in.gpr[ints]) << "descriptor, first part";
      uint64_t second = in.gpr[ints + 1] & (declared ? 0xFFFFFFFFu : ~0ULL);
      EXPECT_EQ(got.gpr[ints + 1], second) << "descriptor, second part";
      ints += 2;
      continue;
    }
    if (is_integer(cls)) {
      if (ints == kIntRegs) {
        uint64_t word = in.stack[stack++];
        stack_want.push_back(repass && narrow ? word & 0xFFFFFFFFu : word);
        continue;
      }
      uint64_t want = in.gpr[ints];
      if (cls == 'I' && declared) want &= 0xFFFFFFFFu;                // declared width
      if (cls == 'B') want = uint32_t(int32_t(int8_t(want & 0xFF)));  // re-extended
      if (cls == 'L') want = uint64_t(int64_t(int32_t(want)));        // widened
      EXPECT_EQ(got.gpr[ints], want) << "integer register " << ints << " (" << cls << ")";
      ++ints;
      continue;
    }
    int need = cls == 'Z' ? 2 : 1;
    if (vecs + need > kVecRegs) {
      for (int k = 0; k < need; ++k) stack_want.push_back(in.stack[stack++]);
      continue;
    }
    int bytes = cls == 'S' ? 4 : cls == 'C' ? 16 : 8;
    for (int k = 0; k < need; ++k, ++vecs)
      expect_vector(got.xmm[vecs], in.xmm[vecs], bytes, declared, vecs);
  }
  // Appended values: the batch zero, then a hidden length of 1 per
  // CHARACTER argument, each a full 64-bit value.
  std::vector<uint64_t> appended;
  if (row.batch == "1") appended.push_back(0);
  appended.insert(appended.end(), std::stoi(row.chars), 1);
  for (uint64_t v : appended) {
    if (ints < kIntRegs) {
      EXPECT_EQ(got.gpr[ints++], v) << "appended value in a register";
    } else {
      stack_want.push_back(v);
    }
  }
  if (!slow && !repass) {  // registers beyond the declared ones are untouched
    for (int i = ints; i < kIntRegs; ++i) EXPECT_EQ(got.gpr[i], in.gpr[i]) << "register " << i;
  }
  if (row.form == "call" || repass) {
    for (size_t w = 0; w < stack_want.size(); ++w)
      EXPECT_EQ(got.stack[w], stack_want[w]) << "stack word " << w;
    // Nothing behind the declared parameters is passed on (without any
    // parameter the routine finds the trampoline's alignment padding there).
    if (repass && !row.params.empty()) {
      EXPECT_NE(got.stack[stack_want.size()], in.stack[stack_want.size()]);
    }
  } else {
    EXPECT_EQ(std::memcmp(got.stack, in.stack, sizeof in.stack), 0) << "caller's stack words";
  }
}

class Forms : public ::testing::TestWithParam<Shape> {};

TEST_P(Forms, SlowThenFastPath) {
  const TableRow &row = GetParam().row;
  void *entry = dlsym(RTLD_DEFAULT, row.names[0].c_str());
  ASSERT_NE(entry, nullptr);
  probe_reset();  // the record store is bounded; all shapes may run in one process
  for (int pass = 0; pass < 2; ++pass) {
    bool slow = pass == 0;
    SCOPED_TRACE(row.names[0] + (slow ? " slow path" : " fast path"));
    HarnessIn in = harness_poisoned(pass);
    if (row.form == "setter") in.gpr[0] = reinterpret_cast<uint64_t>(&exit_hook);
    HarnessOut out{};
    unsigned before = probe_count();
    qnt_harness_call(entry, &in, &out);
    ASSERT_EQ(probe_count(), before + 1) << "the routine was not entered exactly once";
    const ProbeRecord *rec = probe_at(before);
    ASSERT_NE(rec, nullptr);
    EXPECT_STREQ(rec->link, row.link.c_str());
    EXPECT_STREQ(rec->lib, GetParam().lib.c_str());
    expect_arguments(row, in, rec->regs, slow);

    // At the transfer %rax holds the routine, or 0 for a variadic routine;
    // the re-passing form calls through another register.
    void *routine =
        dlsym(dlopen(GetParam().lib.c_str(), RTLD_NOW | RTLD_NOLOAD), row.link.c_str());
    if (row.form != "repass") {
      EXPECT_EQ(rec->regs.rax, row.form == "jump-va" ? 0 : reinterpret_cast<uint64_t>(routine));
    }

    // Results as the routine left them; the caller's stack words, callee-saved
    // registers and stack pointer as the caller left them.
    ProbeResult result;
    probe_default_result(&result);
    EXPECT_EQ(out.rax, result.rax);
    EXPECT_EQ(out.rdx, result.rdx);
    EXPECT_EQ(std::memcmp(out.xmm0, result.xmm0, 16), 0);
    EXPECT_EQ(std::memcmp(out.xmm1, result.xmm1, 16), 0);
    EXPECT_EQ(std::memcmp(out.stack, in.stack, sizeof in.stack), 0);
    EXPECT_TRUE(harness_preserved(&out));
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Forms, ::testing::ValuesIn(shapes()),
                         [](const ::testing::TestParamInfo<Shape> &info) {
                           return info.param.row.names[0];
                         });

// The tests below use names that no shape above is represented by, so that
// each shape's first call really is its slow path.

// All names of a set reach the routine through one slot: once one name has
// resolved, the others take the fast path without another lookup.
TEST(Names, AliasesShareTheSlot) {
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
TEST(Names, CallbackNamesResolveThemselves) {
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

// A LAPACKE base has four trampolines, the driver and _work forms and their
// 64-bit twins, each resolving its own name into a slot of its own.
TEST(Names, LapackeFormsAndTwinsResolveApart) {
  struct {
    const char *name, *link;
  } const calls[] = {{"lapacke_ztrsyl3_work_64_", "LAPACKE_ztrsyl3_work_64"},
                     {"LAPACKE_ztrsyl3_work", "LAPACKE_ztrsyl3_work"},
                     {"LAPACKE_ZTRSYL3", "LAPACKE_ztrsyl3"},
                     {"lapacke_ztrsyl3_64", "LAPACKE_ztrsyl3_64"},
                     {"LAPACKE_ztrsyl3_work_64", "LAPACKE_ztrsyl3_work_64"}};
  for (const auto &c : calls) {
    auto fn = reinterpret_cast<uint64_t (*)()>(dlsym(RTLD_DEFAULT, c.name));
    ASSERT_NE(fn, nullptr) << c.name;
    unsigned before = probe_count();
    EXPECT_EQ(fn(), PROBE_DEFAULT_RAX) << c.name;
    ASSERT_EQ(probe_count(), before + 1);
    EXPECT_STREQ(probe_at(before)->link, c.link) << c.name;
  }
}

}  // namespace

extern "C" int QNT_Set_Threading_Layer(int code);

namespace {
// The sequential layer, chosen before any test runs: no threading runtime.
const int kLayer = QNT_Set_Threading_Layer(1);
}  // namespace
