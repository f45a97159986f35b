// The statistics forms at register level, for one row of every distinct
// shape of their tables: the by-reference adapters, the cell and verbose
// forms of stream creation and the data-fitting choosers. Each runs its
// first call (slow path) and a later one (fast path) with poisoned registers
// and sentinel stack words. The process runs once per integer model
// (QNT_INTERFACE_LAYER unset or "ilp64"); each INTEGER and 32-bit value read
// through a caller's address lies just before an unreadable page, so a read
// wider than the caller's variable ends the test.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "probe.h"
#include "qnt_core.h"
#include "table_rows.h"

namespace {

constexpr int kIntRegs = 6;

bool ilp64() { return (qnt_determine_interface_layer() & 1) != 0; }

// Where the routine is served: the default interface library has every link
// name; in the ILP64 process the standard resolver finds them in the core.
std::string served_by() { return ilp64() ? "libqnt_core.so.2" : "libqnt_zarvo_lp64.so.2"; }

HarnessIn poisoned(uint64_t seed) {
  HarnessIn in{};
  for (int i = 0; i < kIntRegs; ++i) in.gpr[i] = (0xA5A50000ULL + seed + i) << 32 | (0x80C0u + i);
  in.rax = 0x7777777700000008ULL;
  for (int r = 0; r < 8; ++r)
    for (int b = 0; b < 16; ++b) in.xmm[r][b] = uint8_t(0x80 + r * 16 + b + seed);
  for (int w = 0; w < HARNESS_STACK_WORDS; ++w) in.stack[w] = 0x57AC000000000000ULL | seed << 8 | w;
  return in;
}

// `bytes` bytes of `value` placed so that the next byte is unreadable.
void *guarded(uint64_t value, size_t bytes) {
  static const long page = sysconf(_SC_PAGESIZE);
  char *two = static_cast<char *>(
      mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  EXPECT_NE(two, MAP_FAILED);
  mprotect(two + page, page, PROT_NONE);
  char *at = two + page - bytes;
  std::memcpy(at, &value, bytes);
  return at;
}

uint64_t addr(const void *p) { return reinterpret_cast<uint64_t>(p); }

// Rows of one table, one per distinct (form, params) among `forms`.
std::vector<TableRow> shapes(const char *table, std::vector<std::string> forms) {
  std::map<std::string, TableRow> by_shape;
  for (const TableRow &r : read_table(std::string(QNT_TABLES) + "/" + table))
    for (const std::string &f : forms)
      if (r.form == f) by_shape.emplace(r.form + "/" + r.params, r);
  std::vector<TableRow> out;
  for (auto &s : by_shape) out.push_back(s.second);
  return out;
}

// One call through the harness; returns the routine's record, checks that
// it was entered once under `link`, and that results, callee-saved
// registers and the caller's stack words come back unchanged.
const ProbeRecord *call(const std::string &name, const HarnessIn &in, const std::string &link,
                        unsigned records = 1) {
  void *entry = dlsym(RTLD_DEFAULT, name.c_str());
  EXPECT_NE(entry, nullptr) << name;
  if (entry == nullptr) return nullptr;
  HarnessOut out{};
  unsigned before = probe_count();
  qnt_harness_call(entry, &in, &out);
  EXPECT_EQ(probe_count(), before + records) << name;
  const ProbeRecord *rec = probe_at(probe_count() - 1);
  if (rec == nullptr) return nullptr;
  EXPECT_STREQ(rec->link, link.c_str());
  ProbeResult result;
  probe_default_result(&result);
  EXPECT_EQ(out.rax, result.rax);
  EXPECT_EQ(out.rdx, result.rdx);
  EXPECT_EQ(std::memcmp(out.stack, in.stack, sizeof in.stack), 0) << "caller's stack words";
  EXPECT_TRUE(harness_preserved(&out));
  return rec;
}

// ---- By-reference adapters ------------------------------------------------

struct Expected {
  std::vector<uint64_t> ints;  // integer argument positions, then outgoing stack words
  std::vector<std::vector<uint8_t>> vecs;
};

// Lays out the caller's arguments for `codes` (addresses of distinctive
// values) and returns what the routine must receive.
Expected byref_case(const std::string &codes, HarnessIn &in, uint64_t seed) {
  Expected e;
  int k = 0;
  auto place = [&](uint64_t v) {
    if (k < kIntRegs) in.gpr[k] = v;
    else in.stack[k - kIntRegs] = v;
    ++k;
  };
  for (char c : codes) {
    uint64_t tag = seed * 0x100 + uint64_t(k);
    switch (c) {
      case 'P':
        e.ints.push_back(k < kIntRegs ? in.gpr[k] : in.stack[k - kIntRegs]);
        ++k;
        break;
      case 'i':
        place(addr(guarded(0x8000F000u + tag, 4)));
        e.ints.push_back(0x8000F000u + tag);  // 32 bits, upper half clear
        break;
      case 'q':
        place(addr(guarded(0xC0FFEE0000000000ULL + tag, 8)));
        e.ints.push_back(0xC0FFEE0000000000ULL + tag);
        break;
      case 'n':
        if (ilp64()) {
          place(addr(guarded(0x7E57000000000000ULL + tag, 8)));
          e.ints.push_back(0x7E57000000000000ULL + tag);
        } else {
          place(addr(guarded(uint32_t(-int32_t(tag) - 1), 4)));
          e.ints.push_back(uint64_t(-int64_t(tag) - 1));  // sign-extended
        }
        break;
      case 'u': e.ints.push_back(1); break;
      case 'm': e.ints.push_back(0xFFFFFFFFu); break;
      case 'f':
      case 'd': {
        std::vector<uint8_t> want(16, 0);
        double d = 1.5 + double(tag);
        float f = float(d);
        if (c == 'f') std::memcpy(want.data(), &f, 4);
        else std::memcpy(want.data(), &d, 8);
        uint64_t bits = 0;
        std::memcpy(&bits, want.data(), 8);
        place(addr(guarded(bits, c == 'f' ? 4 : 8)));
        e.vecs.push_back(want);
        break;
      }
    }
  }
  return e;
}

class Byref : public ::testing::TestWithParam<TableRow> {};

TEST_P(Byref, ReadsEachValueAtItsWidthOnBothPaths) {
  const TableRow &row = GetParam();
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(row.names[0] + (pass == 0 ? " slow path" : " fast path"));
    HarnessIn in = poisoned(pass);
    Expected e = byref_case(row.params, in, pass + 1);
    const ProbeRecord *rec = call(row.names[0], in, row.link);
    ASSERT_NE(rec, nullptr);
    EXPECT_STREQ(rec->lib, served_by().c_str());
    for (size_t j = 0; j < e.ints.size(); ++j) {
      if (j < size_t(kIntRegs)) {
        EXPECT_EQ(rec->regs.gpr[j], e.ints[j]) << "integer argument " << j;
      } else if (row.form == "ref-call") {
        EXPECT_EQ(rec->regs.stack[j - kIntRegs], e.ints[j]) << "outgoing word " << j - kIntRegs;
      }
    }
    for (size_t v = 0; v < e.vecs.size(); ++v)
      EXPECT_EQ(std::memcmp(rec->regs.xmm[v], e.vecs[v].data(), 16), 0) << "xmm" << v;
    if (row.form == "ref") {  // a jump: the routine finds the caller's stack as it was
      EXPECT_EQ(std::memcmp(rec->regs.stack, in.stack, sizeof rec->regs.stack), 0);
    }
  }
}

std::vector<TableRow> byref_rows() {
  std::vector<TableRow> rows;
  for (const char *t : {"vsl_stream.tsv", "vsl_rng.tsv", "vsl_ss.tsv"})
    for (const TableRow &r : shapes(t, {"ref", "ref-call"})) rows.push_back(r);
  return rows;
}

std::string row_name(const ::testing::TestParamInfo<TableRow> &info) {
  return info.param.names[0];
}

INSTANTIATE_TEST_SUITE_P(Statistics, Byref, ::testing::ValuesIn(byref_rows()), row_name);

// ---- Stream creation --------------------------------------------------------

// The quiet path's call: pointer and count as they came (the count at 32
// bits after the slow path), 1, and a cell in the trampoline's frame holding
// the whole third argument; the routine's caller is the trampoline, so the
// cell is among the stack words it recorded.
void expect_cell_call(const ProbeRecord *rec, const HarnessIn &in, uint64_t count) {
  EXPECT_EQ(rec->regs.gpr[0], in.gpr[0]);
  EXPECT_EQ(rec->regs.gpr[1], count);
  EXPECT_EQ(rec->regs.gpr[2], 1u);
  EXPECT_EQ(rec->regs.gpr[3] % 8, 0u);
  EXPECT_EQ(rec->regs.stack[1], in.gpr[2]) << "the cell";
}

TEST(StreamCreation, The64BitNameAlwaysPassesACell) {
  for (int pass = 0; pass < 2; ++pass) {
    HarnessIn in = poisoned(pass);
    const ProbeRecord *rec = call("vslNewStream_64", in, "vslNewStreamEx");
    ASSERT_NE(rec, nullptr);
    expect_cell_call(rec, in, pass == 0 ? in.gpr[1] & 0xFFFFFFFFu : in.gpr[1]);
  }
}

// The verbose-mode query is a stand-in too: its result, the flag's address,
// is what every stand-in routine returns, set here per case.
struct VerboseCase {
  const char *what;
  bool null_address;
  int flag;
  const char *link;
};

TEST(StreamCreation, TheVerboseFlagChoosesSlotAndLinkNameOnEveryCall) {
  static int flag;
  const VerboseCase cases[] = {
      {"verbose, first call of its path", false, 7, "vslNewStream"},
      {"verbose again", false, 1, "vslNewStream"},
      {"quiet", false, 0, "vslNewStreamEx"},
      {"null flag address: quiet", true, 1, "vslNewStreamEx"},
  };
  int seed = 0;
  for (const VerboseCase &c : cases) {
    SCOPED_TRACE(c.what);
    flag = c.flag;
    ProbeResult result;
    probe_default_result(&result);
    result.rax = c.null_address ? 0 : addr(&flag);
    probe_set_result(&result);
    HarnessIn in = poisoned(seed++);
    void *entry = dlsym(RTLD_DEFAULT, "vslNewStream");
    HarnessOut out{};
    unsigned before = probe_count();
    qnt_harness_call(entry, &in, &out);
    ASSERT_EQ(probe_count(), before + 2);
    EXPECT_STREQ(probe_at(before)->link, "qnt_serv_iface_verbose_mode");
    const ProbeRecord *rec = probe_at(before + 1);
    EXPECT_STREQ(rec->link, c.link);
    EXPECT_EQ(out.rax, result.rax);
    EXPECT_TRUE(harness_preserved(&out));
    EXPECT_EQ(std::memcmp(out.stack, in.stack, sizeof in.stack), 0);
    if (std::strcmp(c.link, "vslNewStream") == 0) {
      EXPECT_EQ(rec->regs.gpr[0], in.gpr[0]);
      EXPECT_EQ(rec->regs.gpr[1] & 0xFFFFFFFFu, in.gpr[1] & 0xFFFFFFFFu);
      EXPECT_EQ(rec->regs.gpr[2], in.gpr[2]);
      EXPECT_EQ(std::memcmp(rec->regs.stack, in.stack, sizeof rec->regs.stack), 0);
    } else {  // its slot may be filled already: the count's upper half is not looked at
      expect_cell_call(rec, in, (rec->regs.gpr[1] & ~0xFFFFFFFFull) | (in.gpr[1] & 0xFFFFFFFFu));
    }
  }
  ProbeResult result;
  probe_default_result(&result);
  probe_set_result(&result);
}

// ---- Data-fitting choosers ----------------------------------------------------

bool is_integer(char kind) { return kind == 'I' || kind == 'O'; }

// A chooser's arguments and what the routine must receive: the C names get
// the integers by value (cut to 32 bits in LP64), the Fortran names the
// values behind their addresses, 0 for a null optional one.
Expected chooser_case(const TableRow &row, HarnessIn &in, bool null_optionals, uint64_t seed) {
  bool byref = row.form == "choose-ref", wide = ilp64();
  Expected e;
  for (size_t k = 0; k < row.params.size(); ++k) {
    char kind = row.params[k];
    uint64_t &arg = k < size_t(kIntRegs) ? in.gpr[k] : in.stack[k - kIntRegs];
    uint64_t value = arg;
    if (!byref) {
      if (is_integer(kind) && !wide) value &= 0xFFFFFFFFu;
    } else if (kind == 'H') {
      value = 0x4A4D000000000000ULL + seed * 0x100 + k;
      arg = addr(guarded(value, 8));
    } else if (kind == 'O' && null_optionals) {
      arg = 0;
      value = 0;
    } else if (is_integer(kind)) {
      value = wide ? 0x1D00000000000000ULL + seed * 0x100 + k : 0x9000u + seed * 0x100 + k;
      arg = addr(guarded(value, wide ? 8 : 4));
    } else {
      value = arg;
    }
    e.ints.push_back(value);
  }
  return e;
}

bool chooser_calls(const TableRow &row) {
  if (!ilp64()) return row.params.size() > size_t(kIntRegs);
  if (row.form == "choose") return false;
  return row.params.find('O', kIntRegs) != std::string::npos;
}

class Chooser : public ::testing::TestWithParam<TableRow> {};

TEST_P(Chooser, PassesIntegersAtTheWidthOfTheModelInForce) {
  const TableRow &row = GetParam();
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(row.names[0] + (pass == 0 ? " slow path, null optionals" : " fast path"));
    HarnessIn in = poisoned(pass);
    Expected e = chooser_case(row, in, pass == 0, pass + 1);
    const ProbeRecord *rec = call(row.names[0], in, row.link);
    ASSERT_NE(rec, nullptr);
    bool calls = chooser_calls(row);
    for (size_t k = 0; k < e.ints.size(); ++k) {
      if (k < size_t(kIntRegs)) {
        EXPECT_EQ(rec->regs.gpr[k], e.ints[k]) << "argument " << k;
      } else if (calls) {
        EXPECT_EQ(rec->regs.stack[k - kIntRegs], e.ints[k]) << "copied argument " << k;
      } else {
        EXPECT_EQ(rec->regs.stack[k - kIntRegs], in.stack[k - kIntRegs]) << "argument in place " << k;
      }
    }
  }
}

std::vector<TableRow> chooser_rows() { return shapes("data_fitting.tsv", {"choose", "choose-ref"}); }

INSTANTIATE_TEST_SUITE_P(DataFitting, Chooser, ::testing::ValuesIn(chooser_rows()), row_name);

}  // namespace
