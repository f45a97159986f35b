// The variadic DFTI C entries against recording stand-ins: the order of their
// checks (which decides whether anything is resolved), the statuses they
// produce themselves, the kind each parameter number reads its variable
// argument as, and what reaches the routine at register level.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fft_test_support.h"
#include "fft_entries.h"
#include "harness.h"


// Requests from both resolvers, in call order, each tagged with its kind and, for the device
// resolver, the device number.
std::vector<Request> requests;

// The entries call the resolvers by their exported names: these definitions
// see every request before the library's own resolvers serve it.
extern "C" void *qnt_sdl_load_function(const char *name) {
  requests.push_back({"standard", name, -1});
  // Found once on the first request through RTLD_NEXT, so the library's own resolver still serves
  // every name.
  static auto real = reinterpret_cast<void *(*)(const char *)>(
      dlsym(RTLD_NEXT, "qnt_sdl_load_function"));
  return real(name);
}
// The device number is logged with the name; the offload compute entries ask for device 3.
extern "C" void *qnt_sdl_load_sycl_function(const char *name, int device) {
  requests.push_back({"device", name, device});
  static auto real = reinterpret_cast<void *(*)(const char *, int)>(
      dlsym(RTLD_NEXT, "qnt_sdl_load_sycl_function"));
  return real(name, device);
}

namespace {

// Both halves are nonzero, so any truncation to 32 bits shows.
constexpr uint64_t kWide = 0x123456789ABCDEF0ULL;
constexpr uint64_t kBig = 1ULL << 32;  // a 64-bit result with an empty low half

// These run first: a bad handle is reported before anything is resolved.
TEST(DftiChecks, SetValueAndComputeRefuseABadHandleWithoutResolving) {
  StandinDescriptor wrong;
  // A wrong value in the descriptor's signature word at offset 56 is rejected like a null handle.
  wrong.put<int32_t>(56, 0x00544645);
  unsigned before = probe_count();
  EXPECT_EQ(DftiSetValue(nullptr, 0, 1), 5);
  EXPECT_EQ(DftiSetValue(wrong.handle(), 0, 1), 5);
  EXPECT_EQ(DftiComputeForward(nullptr, nullptr), 5);
  EXPECT_EQ(DftiComputeBackward(nullptr, nullptr), 5);
  // No request at all: the handle check comes before any resolution, so this test must run before
  // any other test resolves a name.
  EXPECT_TRUE(requests.empty()) << requests.front();
  EXPECT_EQ(probe_count(), before);
}

// These entries resolve before checking: each logs its name even though a null handle still fails
// with 5, or with 3 for creation.
TEST(DftiChecks, GetValueCreateAndOffloadComputeResolveFirst) {
  void *out = nullptr;
  EXPECT_EQ(DftiGetValue(nullptr, 0, &out), 5);
  EXPECT_EQ(DftiCreateDescriptor(nullptr, 36, 32, 1L, 0L), 3);
  EXPECT_EQ(qnt_DftiComputeForward_omp_offload(nullptr, nullptr, nullptr), 5);
  std::vector<Request> want = {{"standard", "DftiGetValue", -1},
                               {"standard", "DftiCreateDescriptor", -1},
                               {"device", "qnt_DftiComputeForward_omp_offload", 3}};
  EXPECT_EQ(requests, want);
}

// DftiSetValue: what each parameter number reads and passes on.
enum Kind { kInt, kWideKind, kDouble, kRefused };
// Mirrors the entry's table of parameter numbers: 12 read a 32-bit int, 9 a 64-bit value, 2 a
// double, and every other number in the loop's range is refused.
Kind set_kind(int p) {
  switch (p) {
    case 0: case 3: case 8: case 9: case 10: case 11: case 17: case 18: case 19: case 21:
    case 22: case 28:
      return kInt;
    case 1: case 7: case 12: case 13: case 14: case 15: case 20: case 26: case 27:
      return kWideKind;
    case 4: case 5:
      return kDouble;
    default:
      return kRefused;
  }
}

TEST(DftiSetValue, EachParameterReadsItsKind) {
  StandinDescriptor d;
  // The range from -1 to 30 covers the refusal on both sides of the accepted numbers.
  for (int p = -1; p <= 30; ++p) {
    SCOPED_TRACE("parameter " + std::to_string(p));
    unsigned before = probe_count();
    Kind kind = set_kind(p);
    long status = kind == kInt        ? DftiSetValue(d.handle(), p, -5)
                  : kind == kWideKind ? DftiSetValue(d.handle(), p, long(kWide))
                  : kind == kDouble   ? DftiSetValue(d.handle(), p, 2.5)
                                      : DftiSetValue(d.handle(), p, 7);
    if (kind == kRefused) {
      EXPECT_EQ(status, 3);
      EXPECT_EQ(probe_count(), before) << "refused, yet the routine was called";
      continue;
    }
    EXPECT_EQ(status, 1) << "the routine's 32-bit result, sign-extended";
    // Counting from before rather than resetting the probe leaves the earlier records in place.
    const ProbeRegs &r = only_call(before, "DftiSetValue");
    EXPECT_EQ(r.gpr[0], uint64_t(d.handle()));
    EXPECT_EQ(uint32_t(r.gpr[1]), uint32_t(p));
    EXPECT_EQ(r.rax & 0xFF, kind == kDouble ? 1u : 0u) << "vector-register count";
    if (kind == kInt) {
      EXPECT_EQ(uint32_t(r.gpr[2]), uint32_t(-5));
    } else if (kind == kWideKind) {
      EXPECT_EQ(r.gpr[2], kWide);
    } else {
      EXPECT_EQ(low_double(r.xmm[0]), 2.5);
    }
  }
}

// The variable argument comes from the caller's registers as they were on
// entry, whatever the resolution did meanwhile; the named parameter number
// counts by its low 32 bits.
TEST(DftiSetValue, ReadsTheCallersRegistersAtEntry) {
  StandinDescriptor d;
  struct Case {
    int parameter;
    bool vector;
  } cases[] = {{4, true}, {9, false}, {13, false}};
  for (const Case &c : cases) {
    // The harness calls the entry with these register values, as a caller in assembly would.
    HarnessIn in{};
    in.gpr[0] = uint64_t(d.handle());
    // Garbage above the low 32 bits: the parameter must still be read as its low half, 4, 9 or 13.
    in.gpr[1] = 0xA5A5A5A500000000ULL | uint32_t(c.parameter);
    // One value serves both kinds: an int parameter reads 0xDEADBEEF, a wide one the whole word.
    in.gpr[2] = 0xC0FFEE00DEADBEEFULL;
    // AL=1 tells the variadic entry that a vector register carries an argument.
    in.rax = c.vector ? 1 : 0;
    double value = -0.125;
    std::memcpy(in.xmm[0], &value, sizeof value);
    // The upper half of xmm0 is filled with 0xEE; only the low double is compared.
    for (int b = 8; b < 16; ++b) in.xmm[0][b] = 0xEE;
    HarnessOut out{};
    probe_reset();
    // 0xFFFFFFFF from the routine is -1 in 32 bits, and must come back as all ones in 64.
    routine_returns(0xFFFFFFFFULL);
    qnt_harness_call(reinterpret_cast<void *>(&DftiSetValue), &in, &out);
    const ProbeRegs &r = only_call(0, "DftiSetValue");
    EXPECT_EQ(uint32_t(r.gpr[1]), uint32_t(c.parameter));
    if (c.vector) {
      EXPECT_EQ(low_double(r.xmm[0]), -0.125);
      EXPECT_EQ(r.rax & 0xFF, 1u);
    } else if (set_kind(c.parameter) == kInt) {
      EXPECT_EQ(uint32_t(r.gpr[2]), 0xDEADBEEFu);
    } else {
      EXPECT_EQ(r.gpr[2], 0xC0FFEE00DEADBEEFULL);
    }
    EXPECT_EQ(out.rax, ~0ULL) << "-1 in 32 bits comes back as -1 in 64";
    EXPECT_TRUE(harness_preserved(&out));
    probe_reset();
  }
}

// DftiGetValue: forwarded, answered from the descriptor, or refused.
std::vector<std::string> table_calls;  // the descriptor's function-table entry
// Records the parameter, whether the cell and the handle are non-null, and how many routine calls
// the probe had logged so far; a count of 0 proves it ran before the routine. Its 99 does not
// become the status, which stays 1 for parameters 4 and 5.
long table_entry(void *handle, void *cell, int parameter) {
  table_calls.push_back(std::to_string(parameter) + (cell != nullptr ? " cell" : " null") +
                        (handle != nullptr ? " handle" : " no handle") + " after " +
                        std::to_string(probe_count()));
  return 99;
}

TEST(DftiGetValue, EachParameterForwardedAnsweredOrRefused) {
  StandinDescriptor d;
  void *table[10] = {};
  // Slot 9 of the table whose address is stored at descriptor offset 152 is the entry that
  // GetValue calls for parameters 4 and 5.
  table[9] = reinterpret_cast<void *>(&table_entry);
  d.put<void *>(152, table);
  // The value at offset 240 is what parameter 17 reports without calling the routine.
  d.put<int32_t>(240, -77);
  for (int p = -1; p <= 30; ++p) {
    SCOPED_TRACE("parameter " + std::to_string(p));
    probe_reset();
    table_calls.clear();
    int32_t answer = 12345;
    long status = DftiGetValue(d.handle(), p, &answer);
    // Refused numbers leave the answer at 12345 and return 3; 17 and 28 are answered from the
    // descriptor with status 0; every other number goes to the routine.
    bool refused = p < 0 || p > 28 || p == 6 || p == 16 || p == 24 || p == 25;
    if (refused || p == 17 || p == 28) {
      EXPECT_EQ(status, refused ? 3 : 0);
      EXPECT_EQ(probe_count(), 0u) << "answered without the routine";
      // 28 reports 52 here because the flag word at offset 684 is not set in this descriptor.
      EXPECT_EQ(answer, refused ? 12345 : p == 17 ? -77 : 52);
      continue;
    }
    EXPECT_EQ(status, 1);
    const ProbeRegs &r = only_call(0, "DftiGetValue");
    EXPECT_EQ(r.gpr[0], uint64_t(d.handle()));
    EXPECT_EQ(uint32_t(r.gpr[1]), uint32_t(p));
    EXPECT_EQ(r.gpr[2], uint64_t(&answer));
    EXPECT_EQ(r.rax & 0xFF, 0u);
    std::vector<std::string> want;
    if (p == 4 || p == 5) want.push_back(std::to_string(p) + " cell handle after 0");
    EXPECT_EQ(table_calls, want) << "the table entry, before the routine";
  }
}

TEST(DftiGetValue, FlagAnswerPlacementWithoutHandleAndBadSignature) {
  StandinDescriptor d;
  int32_t answer = 0;
  // With 16 at offset 684, parameter 28 reports 51; with every bit but that one set, it reports
  // 52.
  d.put<int32_t>(684, 16);
  EXPECT_EQ(DftiGetValue(d.handle(), 28, &answer), 0);
  EXPECT_EQ(answer, 51);
  d.put<int32_t>(684, ~16);
  EXPECT_EQ(DftiGetValue(d.handle(), 28, &answer), 0);
  EXPECT_EQ(answer, 52);

  probe_reset();
  // Parameter 23 reaches the routine even with a null handle, which arrives in the first register
  // as 0.
  EXPECT_EQ(DftiGetValue(nullptr, 23, &answer), 1) << "23 is forwarded before the checks";
  const ProbeRegs &r = only_call(0, "DftiGetValue");
  EXPECT_EQ(r.gpr[0], 0u);
  EXPECT_EQ(r.gpr[2], uint64_t(&answer));

  StandinDescriptor wrong;
  // A signature different from the one at 581 is refused too, with 5 and no routine call.
  wrong.put<int32_t>(56, 0x44465400);
  probe_reset();
  EXPECT_EQ(DftiGetValue(wrong.handle(), 0, &answer), 5);
  EXPECT_EQ(DftiGetValue(nullptr, 0, &answer), 5);
  EXPECT_EQ(probe_count(), 0u);
}

// The create entries: the handle pointer is tested before the dimension,
// which counts by its low 32 bits and reaches the routine whole.
TEST(DftiCreate, HandleThenDimensionThenOneVariableArgument) {
  const long v = long(kWide);
  // 2^32 + 1: its low 32 bits are 1, so it passes the dimension check, and the routine must still
  // see the whole value.
  const long big = long(kBig) + 1;
  void *h = nullptr;
  struct Case {
    const char *entry;
    bool null_handle;
    long dimension;
    long status;  // -1: the routine is called
  } cases[] = {
      {"DftiCreateDescriptor", false, 0, 2},          {"DftiCreateDescriptor", false, 8, 2},
      {"DftiCreateDescriptor", false, -1, 2},         {"DftiCreateDescriptor", true, 8, 3},
      {"DftiCreateDescriptor", false, big, -1},       {"DftiCreateDescriptor", false, 7, -1},
      {"DftiCreateDescriptor_d_md", false, 0, 2},     {"DftiCreateDescriptor_s_md", true, 9, 3},
      {"DftiCreateDescriptor_d_md", false, big, -1},  {"DftiCreateDescriptor_s_md", false, 1, -1},
      {"DftiCreateDescriptor_d_1d", true, 0, 3},      {"DftiCreateDescriptor_s_1d", false, 0, -1},
      {"DftiCreateDescriptor_d_1d", false, 0, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " dimension " + std::to_string(c.dimension));
    void **hp = c.null_handle ? nullptr : &h;
    std::string e = c.entry;
    bool md = e.find("_md") != std::string::npos, one = e.find("_1d") != std::string::npos;
    probe_reset();
    // Index 21 is the letter after "DftiCreateDescriptor_", d or s, which picks the precision.
    long status = md    ? (e[21] == 'd' ? DftiCreateDescriptor_d_md : DftiCreateDescriptor_s_md)(
                           hp, 32, c.dimension, v)
                  : one ? (e[21] == 'd' ? DftiCreateDescriptor_d_1d : DftiCreateDescriptor_s_1d)(
                              hp, 32, v)
                        : DftiCreateDescriptor(hp, 36, 32, c.dimension, v);
    if (c.status >= 0) {
      EXPECT_EQ(status, c.status);
      EXPECT_EQ(probe_count(), 0u);
      continue;
    }
    EXPECT_EQ(status, 1);
    const ProbeRegs &r = only_call(0, c.entry);
    EXPECT_EQ(r.gpr[0], uint64_t(hp));
    EXPECT_EQ(r.rax & 0xFF, 0u);
    if (one) {
      EXPECT_EQ(uint32_t(r.gpr[1]), 32u);
      EXPECT_EQ(r.gpr[2], uint64_t(v));
    } else if (md) {
      EXPECT_EQ(uint32_t(r.gpr[1]), 32u);
      // The md forms pass the dimension whole, so big arrives as 2^32 + 1.
      EXPECT_EQ(r.gpr[2], uint64_t(c.dimension));
      EXPECT_EQ(r.gpr[3], uint64_t(v));
    } else {
      EXPECT_EQ(uint32_t(r.gpr[1]), 36u);
      EXPECT_EQ(uint32_t(r.gpr[2]), 32u);
      EXPECT_EQ(r.gpr[3], uint64_t(c.dimension));
      EXPECT_EQ(r.gpr[4], uint64_t(v));
    }
  }
}

// The compute entries: the descriptor's data-array count decides how many
// arrays are read and passed on.
using Compute = long (*)(void *, void *, ...);
struct ComputeForm {
  const char *link;
  Compute entry;
  // Offload forms add an argument after the arrays and refuse some array counts that the CPU forms
  // take.
  bool offload;
};
const ComputeForm kComputeForms[] = {
    {"DftiComputeForward", DftiComputeForward, false},
    {"DftiComputeBackward", DftiComputeBackward, false},
    {"qnt_DftiComputeForward_omp_offload", qnt_DftiComputeForward_omp_offload, true},
    {"qnt_DftiComputeBackward_omp_offload", qnt_DftiComputeBackward_omp_offload, true},
};

TEST(DftiCompute, ArraysPassedByTheDescriptorsCount) {
  // Each element points to itself, so every array position has its own address.
  void *a[5] = {&a[0], &a[1], &a[2], &a[3], &a[4]};
  for (const ComputeForm &f : kComputeForms) {
    for (int count = 0; count <= 5; ++count) {
      SCOPED_TRACE(std::string(f.link) + " count " + std::to_string(count));
      // The descriptor is built with this data-array count, which the entry reads to decide how
      // many arrays to pass.
      StandinDescriptor d(count);
      probe_reset();
      long status = f.entry(d.handle(), a[0], a[1], a[2], a[3], a[4]);
      // CPU: up to four arrays; offload: 1, 2 or 4, then the offload argument.
      int arrays = std::min(std::max(count, 1), 4);
      // Offload accepts only 1, 2 or 4; counts 0, 3 and 5 fail with 5 before the call.
      bool accepted = !f.offload || count == 1 || count == 2 || count == 4;
      if (!accepted) {
        EXPECT_EQ(status, 5);
        EXPECT_EQ(probe_count(), 0u);
        continue;
      }
      // Offload returns the routine's whole result, while the CPU forms expect 1 here.
      EXPECT_EQ(status, f.offload ? long(PROBE_DEFAULT_RAX) : 1);
      const ProbeRegs &r = only_call(0, f.link);
      // Offload forms route through the device library, the CPU forms through the standard one.
      EXPECT_STREQ(probe_at(0)->lib, f.offload ? "libqnt_sycl_dft.so.5" : "libqnt_zarvo_lp64.so.2");
      EXPECT_EQ(r.gpr[0], uint64_t(d.handle()));
      for (int i = 0; i < arrays; ++i) EXPECT_EQ(r.gpr[1 + i], uint64_t(a[i])) << "array " << i;
      if (f.offload) {
        // The argument after the last array: a[arrays], for example a[2] when two arrays are
        // passed.
        EXPECT_EQ(r.gpr[1 + arrays], uint64_t(a[arrays])) << "offload argument";
      }
      EXPECT_EQ(r.rax & 0xFF, 0u);
    }
  }
}

TEST(DftiCompute, OffloadRefusesNullArraysAndKeepsAWholeResult) {
  void *a = &a;
  StandinDescriptor two(2), four(4);
  probe_reset();
  // A null in any array position gives 3 without a call: here the second of two, then the third
  // and the fourth of four.
  EXPECT_EQ(qnt_DftiComputeForward_omp_offload(two.handle(), a, nullptr, a), 3);
  EXPECT_EQ(qnt_DftiComputeBackward_omp_offload(four.handle(), a, a, nullptr, a, a), 3);
  EXPECT_EQ(qnt_DftiComputeBackward_omp_offload(four.handle(), a, a, a, nullptr, a), 3);
  EXPECT_EQ(probe_count(), 0u);
  routine_returns(kBig);
  // 2^32 comes back whole from offload, while the CPU form keeps only the empty low half, and
  // 0xFFFFFFFF becomes -1.
  EXPECT_EQ(qnt_DftiComputeForward_omp_offload(two.handle(), a, a, a), long(kBig));
  EXPECT_EQ(DftiComputeForward(two.handle(), a, a), 0) << "the CPU form keeps the low half";
  routine_returns(0xFFFFFFFFULL);
  EXPECT_EQ(DftiComputeBackward(two.handle(), a, a), -1);
  probe_reset();
}

}  // namespace
