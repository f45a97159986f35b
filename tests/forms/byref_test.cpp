// By-reference adapters at register level. Every by-value parameter lies at
// the very end of a readable page, followed by an unreadable one, so that a
// read of one byte more than its declared width faults; address parameters
// are distinctive values that must arrive unchanged. For one row of every
// distinct parameter list of the by-reference tables, the first call (slow
// path) and a later one (fast path) must hand the routine exactly the
// values and addresses where its declaration puts them, the caller's stack
// left as it was, and the routine's result registers back unchanged.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "probe.h"
#include "qnt_service.h"
#include "table_rows.h"

namespace {
std::vector<std::string> resolved;  // link names asked of the standard resolver
std::vector<std::pair<std::string, int>> asked;  // names and indexes asked of the device one
}  // namespace

// The trampolines call the resolver by its exported name: this definition
// sees every request before the library's own resolver serves it.
extern "C" void *qnt_sdl_load_function(const char *name) {
  resolved.push_back(name);
  using Resolver = void *(*)(const char *);
  static auto real = reinterpret_cast<Resolver>(dlsym(RTLD_NEXT, "qnt_sdl_load_function"));
  return real(name);
}

extern "C" void *qnt_sdl_load_sycl_function(const char *name, int device) {
  asked.push_back({name, device});
  using Resolver = void *(*)(const char *, int);
  static auto real = reinterpret_cast<Resolver>(dlsym(RTLD_NEXT, "qnt_sdl_load_sycl_function"));
  return real(name, device);
}

namespace {

constexpr int kIntRegs = 6, kVecRegs = 8, kPage = 4096;
constexpr const char *kInterface = "libqnt_zarvo_lp64.so.2";

// The sequential layer, chosen before any test runs: no threading runtime.
const int kLayer = QNT_Set_Threading_Layer(1);

// The bytes a by-value parameter of class `cls` has behind its address.
int width(char cls) {
  switch (cls) {
    case 'B': return 1;
    case 'I':
    case 'S': return 4;
    case 'R': return 12;
    case 'Z': return 16;
    default: return 8;  // Q, D, C
  }
}

bool by_value(char cls) { return cls != 'P' && cls != 'M'; }

// One readable page followed by an unreadable one per parameter position.
uint8_t *guarded_end(int k) {
  static std::map<int, uint8_t *> pages;
  uint8_t *&p = pages[k];
  if (p == nullptr) {
    void *m = mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(m, MAP_FAILED);
    p = static_cast<uint8_t *>(m);
    EXPECT_EQ(mprotect(p + kPage, kPage, PROT_NONE), 0);
  }
  return p + kPage;
}

uint64_t bytes_at(const uint8_t *p, int n) {
  uint64_t v = 0;
  std::memcpy(&v, p, n);
  return v;
}

// A call of an adapter: its arguments and what the routine must receive.
struct Call {
  HarnessIn in{};
  std::vector<uint64_t> gpr;                 // the routine's integer registers, in order
  std::vector<std::vector<uint8_t>> xmm;     // its vector registers, whole
  std::vector<uint64_t> stack;               // its stack words (calling adapters)
  bool jumps = true;                         // no converted value or moved address on the stack
};

// Lays a row's parameters out as the caller passes them (every one an
// address) and as the routine receives them (x86-64 System V).
Call prepare(const std::string &params, uint64_t pass) {
  Call c;
  for (int i = 0; i < kIntRegs; ++i) c.in.gpr[i] = 0xDEAD000000000000ULL | (pass << 8) | i;
  for (int w = 0; w < HARNESS_STACK_WORDS; ++w) c.in.stack[w] = 0x57AC000000000000ULL | pass << 8 | w;
  for (int r = 0; r < kVecRegs; ++r) std::memset(c.in.xmm[r], 0xEE, 16);
  int words = 0;
  for (int k = 0; k < int(params.size()); ++k) {
    char cls = params[k];
    if (cls == 'M') break;  // the caller's further stack words, already in place
    uint64_t arg = 0xADD0000000000000ULL | uint64_t(k) << 16 | pass;  // an address token
    const uint8_t *v = nullptr;
    if (by_value(cls)) {
      uint8_t *end = guarded_end(k);
      for (int b = 0; b < width(cls); ++b) end[b - width(cls)] = uint8_t(0x80 | (k * 16 + b + pass));
      v = end - width(cls);
      arg = reinterpret_cast<uint64_t>(v);
    }
    (k < kIntRegs ? c.in.gpr[k] : c.in.stack[k - kIntRegs]) = arg;

    auto place_int = [&](uint64_t value) {
      if (int(c.gpr.size()) < kIntRegs) {
        c.gpr.push_back(value);
      } else {
        c.stack.push_back(value);
        c.jumps = c.jumps && cls == 'P' && k - kIntRegs == words;
        ++words;
      }
    };
    auto place_vec = [&](const uint8_t *p, int n) {
      std::vector<uint8_t> reg(16, 0);
      std::memcpy(reg.data(), p, n);
      c.xmm.push_back(reg);
    };
    switch (cls) {
      case 'P': place_int(arg); break;
      case 'I': place_int(bytes_at(v, 4)); break;
      case 'Q': place_int(bytes_at(v, 8)); break;
      case 'B': place_int(uint32_t(int32_t(int8_t(v[0])))); break;
      case 'R':
        if (c.gpr.size() + 2 <= size_t(kIntRegs)) {
          c.gpr.push_back(bytes_at(v, 8));
          c.gpr.push_back(bytes_at(v + 8, 4));
        } else {  // whole on the stack; a later integer still takes a register
          c.stack.push_back(bytes_at(v, 8));
          c.stack.push_back(bytes_at(v + 8, 4));
          c.jumps = false;
          words += 2;
        }
        break;
      case 'S': place_vec(v, 4); break;
      case 'D':
      case 'C': place_vec(v, 8); break;
      case 'Z':
        place_vec(v, 8);
        place_vec(v + 8, 8);
        break;
    }
  }
  return c;
}

// Calls `name` with the prepared arguments twice and checks what the routine
// `link` received and what came back.
void check_adapter(const std::string &name, const std::string &link, const std::string &params) {
  void *entry = dlsym(RTLD_DEFAULT, name.c_str());
  ASSERT_NE(entry, nullptr) << name;
  probe_reset();
  size_t requests = resolved.size();
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(name + (pass == 0 ? " slow path" : " fast path"));
    Call c = prepare(params, pass);
    HarnessOut out{};
    qnt_harness_call(entry, &c.in, &out);
    ASSERT_EQ(resolved.size(), requests + 1) << "one resolution, on the first call";
    EXPECT_EQ(resolved.back(), link);
    ASSERT_EQ(probe_count(), unsigned(pass + 1));
    const ProbeRecord *rec = probe_at(pass);
    EXPECT_STREQ(rec->link, link.c_str());
    EXPECT_STREQ(rec->lib, kInterface);
    for (size_t i = 0; i < c.gpr.size(); ++i)
      EXPECT_EQ(rec->regs.gpr[i], c.gpr[i]) << "integer register " << i;
    for (size_t r = 0; r < c.xmm.size(); ++r)
      EXPECT_EQ(std::memcmp(rec->regs.xmm[r], c.xmm[r].data(), 16), 0) << "xmm" << r;
    if (c.jumps) {  // the routine finds the caller's own stack words
      EXPECT_EQ(std::memcmp(rec->regs.stack, c.in.stack, sizeof c.in.stack), 0) << "jump";
    } else {
      for (size_t w = 0; w < c.stack.size(); ++w)
        EXPECT_EQ(rec->regs.stack[w], c.stack[w]) << "stack word " << w;
    }
    EXPECT_EQ(out.rax, PROBE_DEFAULT_RAX);
    EXPECT_EQ(out.rdx, PROBE_DEFAULT_RDX);
    ProbeResult result;
    probe_default_result(&result);
    EXPECT_EQ(std::memcmp(out.xmm0, result.xmm0, 16), 0);
    EXPECT_EQ(std::memcmp(out.xmm1, result.xmm1, 16), 0);
    EXPECT_EQ(std::memcmp(out.stack, c.in.stack, sizeof c.in.stack), 0) << "caller's stack";
    EXPECT_TRUE(harness_preserved(&out));
  }
}

std::vector<TableRow> byref_rows() {
  std::vector<TableRow> out;
  std::istringstream tables(QNT_FORM_TABLES);
  for (std::string table; std::getline(tables, table, ',');)
    for (const TableRow &r : read_table(table))
      if (r.form == "byref") out.push_back(r);
  return out;
}

const TableRow *row_of(const std::string &adapter) {
  static const std::vector<TableRow> rows = byref_rows();
  for (const TableRow &r : rows)
    if (r.names.size() == 2 && r.names[1] == adapter) return &r;
  return nullptr;
}

// One adapter per distinct parameter list, the named shapes first: each
// shape runs on a unit of its own, so its first call is its slow path.
std::vector<std::string> shapes() {
  std::vector<std::string> named = {
      "QNT_SPARSE_D_MV",        // the seventh address moved from the stack into a register
      "QNT_SPARSE_S_SORV",      // the same after two floats
      "QNT_SPARSE_Z_SYRKD",     // a value read through a stack-borne address into a register
      "QNT_SPARSE_C_CSR_MV_MERGE",   // two stack-borne addresses into registers, a jump
      "QNT_SPARSE_D_BSR_NTD_SV_KER", // a character in the first register
      "QNT_SPARSE_C_BSR_NT_SV_NOOPT",  // a character on the routine's stack
      "QNT_SPARSE_SP2M",        // the second descriptor on the stack, then a register
      "QNT_SPARSE_D_GV",        // the same with a 64-bit value before it
      "QNT_SPARSE_SYPR",        // a register-borne address whose value goes to the stack
      "QNT_SPARSE_Z_SP2MD",     // two double-complex scalars, the descriptor on the stack
      "QNT_SPARSE_S_CSR__G_N_SYMGS_DEF",  // the descriptor last, on the stack
      "QNT_SPARSE_SET_MM_HINT", "QNT_SPARSE_D_LU_SMOOTHER", "QNT_SPARSE_C_DOTMV",
      "QNT_SPARSE_Z_CSR_NG_N_SPMMD_C_KER",  // stack addresses in place: a jump
      "QNT_SPARSE_S_CSRBSR",    // an identity adapter with further addresses
      "QNT_SPARSE_D_SV_FWD_KER0",  // further addresses after six registers
  };
  std::map<std::string, bool> seen;
  std::vector<std::string> out;
  for (const std::string &n : named) {
    const TableRow *r = row_of(n);
    EXPECT_NE(r, nullptr) << n;
    if (r != nullptr && !seen[r->params]) seen[r->params] = true, out.push_back(n);
  }
  for (const TableRow &r : byref_rows())
    if (!seen[r.params]) seen[r.params] = true, out.push_back(r.names[1]);
  return out;
}

class Adapters : public ::testing::TestWithParam<std::string> {};

TEST_P(Adapters, ReadDeclaredWidthsAndPlaceAsDeclared) {
  const TableRow *row = row_of(GetParam());
  ASSERT_NE(row, nullptr);
  check_adapter(row->names[1], row->link, row->params);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Adapters, ::testing::ValuesIn(shapes()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                           return info.param;
                         });

// The worked example of the calling adapters, spelled out: eleven
// parameters, the second descriptor whole on the stack while the 64-bit value
// after it takes the last integer register.
TEST(AdapterExamples, Sp2mdPlacesTheSecondDescriptorOnTheStack) {
  Call c = prepare("IRQIRQDDPIQ", 0);
  auto at = [&](int k) { return reinterpret_cast<const uint8_t *>(k < 6 ? c.in.gpr[k] : c.in.stack[k - 6]); };
  void *entry = dlsym(RTLD_DEFAULT, "QNT_SPARSE_D_SP2MD_64");
  ASSERT_NE(entry, nullptr);
  probe_reset();
  HarnessOut out{};
  qnt_harness_call(entry, &c.in, &out);
  ASSERT_EQ(probe_count(), 1u);
  const ProbeRegs &got = probe_at(0)->regs;
  EXPECT_STREQ(probe_at(0)->link, "qnt_sparse_d_sp2md_64");
  const uint64_t gpr[6] = {bytes_at(at(0), 4), bytes_at(at(1), 8), bytes_at(at(1) + 8, 4),
                           bytes_at(at(2), 8), bytes_at(at(3), 4), bytes_at(at(5), 8)};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(got.gpr[i], gpr[i]) << "integer register " << i;
  EXPECT_EQ(std::memcmp(got.xmm[0], at(6), 8), 0);
  EXPECT_EQ(std::memcmp(got.xmm[1], at(7), 8), 0);
  const uint64_t stack[5] = {bytes_at(at(4), 8), bytes_at(at(4) + 8, 4), c.in.stack[2],
                             bytes_at(at(9), 4), bytes_at(at(10), 8)};
  for (int w = 0; w < 5; ++w) EXPECT_EQ(got.stack[w], stack[w]) << "stack word " << w;
  EXPECT_EQ(out.rax, PROBE_DEFAULT_RAX);
  EXPECT_TRUE(harness_preserved(&out));
}

// The two entries of a unit share its slot whichever is called first; an
// LP64 unit and its _64 twin do not.
TEST(AdapterSlots, SharedByTheUnitsTwoEntriesOnly) {
  struct Step {
    const char *entry, *link;
    bool resolves;
  } const steps[] = {
      {"QNT_SPARSE_D_MV_64", "qnt_sparse_d_mv_64", true},
      {"qnt_sparse_d_mv_64", "qnt_sparse_d_mv_64", false},
      {"qnt_sparse_s_add_64", "qnt_sparse_s_add_64", true},
      {"QNT_SPARSE_S_ADD_64", "qnt_sparse_s_add_64", false},
      {"qnt_sparse_z_create_csr_64", "qnt_sparse_z_create_csr_64", true},
      {"QNT_SPARSE_Z_CREATE_CSR", "qnt_sparse_z_create_csr", true},
      {"qnt_sparse_z_create_csr", "qnt_sparse_z_create_csr", false},
  };
  probe_reset();
  for (const Step &s : steps) {
    SCOPED_TRACE(s.entry);
    std::string adapter = s.entry;
    for (char &ch : adapter) ch = char(toupper(ch));
    Call c = prepare(row_of(adapter)->params, 0);  // the C entry does not read through them
    void *entry = dlsym(RTLD_DEFAULT, s.entry);
    ASSERT_NE(entry, nullptr);
    size_t requests = resolved.size();
    unsigned calls = probe_count();
    HarnessOut out{};
    qnt_harness_call(entry, &c.in, &out);
    EXPECT_EQ(resolved.size(), requests + (s.resolves ? 1 : 0));
    if (s.resolves && resolved.size() > requests) {
      EXPECT_EQ(resolved.back(), s.link);
    }
    ASSERT_EQ(probe_count(), calls + 1);
    EXPECT_STREQ(probe_at(calls)->link, s.link);
  }
}

// Every sparse offload name asks the device sparse library, index 4, for
// itself, byte for byte, on its first call only.
TEST(SparseOffload, EveryNameResolvesItselfOnDeviceFour) {
  std::istringstream tables(QNT_FORM_TABLES);
  size_t names = 0;
  for (std::string table; std::getline(tables, table, ',');) {
    if (table.find("sparse_offload") == std::string::npos) continue;
    for (const TableRow &row : read_table(table)) {
      ++names;
      const std::string &name = row.names[0];
      void *entry = dlsym(RTLD_DEFAULT, name.c_str());
      ASSERT_NE(entry, nullptr) << name;
      probe_reset();
      size_t requests = asked.size();
      for (int pass = 0; pass < 2; ++pass) {
        Call c = prepare("", pass);
        HarnessOut out{};
        qnt_harness_call(entry, &c.in, &out);
        ASSERT_EQ(asked.size(), requests + 1) << name;
        EXPECT_EQ(asked.back().first, name);
        EXPECT_EQ(asked.back().second, 4);
        ASSERT_EQ(probe_count(), unsigned(pass + 1));
        EXPECT_STREQ(probe_at(pass)->link, name.c_str());
        EXPECT_STREQ(probe_at(pass)->lib, "libqnt_sycl_sparse.so.5");
        EXPECT_EQ(out.rax, PROBE_DEFAULT_RAX);
      }
    }
  }
  EXPECT_EQ(names, 248u);
}

}  // namespace
