// The variadic cluster FFT entries against a recording cluster FFT core
// library: the communicator converted through a stand-in MPI wrapper table,
// the placement query before computing, the set-value parameter kinds, and
// the name variants sharing one slot.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "fft_test_support.h"
#include "fft_entries.h"


// Every name the cluster core resolver is asked for, in order; ClusterCreate never clears it, so
// its count of 1 counts every cluster request made since the program started.
std::vector<Request> requests;

namespace {

// The stand-in MPI wrapper table; entry 61 converts a communicator.
std::vector<long> converted_from;
// Records the communicator read through the pointer and returns it XORed with 0x5A5A, so a
// converted value can be told from the raw one: 0x1234 becomes 0x486E.
long convert_communicator(long *cell) {
  converted_from.push_back(*cell);
  return *cell ^ 0x5A5A;
}
// Only slot 61 is filled, and qnt_serv_get_mpi_wrappers refills it on every call, so the table is
// ready whichever test asks first.
void *wrapper_table[64];
// When set, the wrapper getter returns null, which drives the error path in
// NoWrapperTableIsAnErrorStatus.
bool no_table = false;

// The placement query's answer, when the test takes it over.
struct Placement {
  // While false, the resolver passes the get-value name on to the next definition like any other
  // name.
  bool active = false;
  long status = 0;
  // When false, the cell is left as the entry set it; the compute cases expect one array then.
  bool write = true;
  int value = 0;
  // Counts queries, so a test can require exactly one per compute call.
  int asked = 0;
} placement;
// Reads only the first variable argument as the address of the answer cell, and requires parameter
// 11 to be the one asked.
long placement_query(void *, int parameter, ...) {
  ++placement.asked;
  va_list ap;
  va_start(ap, parameter);
  int *cell = va_arg(ap, int *);
  va_end(ap);
  EXPECT_EQ(parameter, 11);
  if (placement.write) *cell = placement.value;
  return placement.status;
}

}  // namespace

// Fills slot 61 before each return, including the null return, so it can never be read empty.
extern "C" void *qnt_serv_get_mpi_wrappers(void) {
  wrapper_table[61] = reinterpret_cast<void *>(&convert_communicator);
  return no_table ? nullptr : wrapper_table;
}

// Logs every request; while placement is active it answers the get-value name with
// placement_query, and every other name goes to the next definition, found once through RTLD_NEXT
// and kept in the static.
extern "C" void *qnt_sdl_load_cdft_core_function(const char *name) {
  requests.push_back({"cluster core", name, -1});
  if (placement.active && std::strcmp(name, "qnt_cdft_DftiGetValueDM") == 0)
    return reinterpret_cast<void *>(&placement_query);
  static auto real = reinterpret_cast<void *(*)(const char *)>(
      dlsym(RTLD_NEXT, "qnt_sdl_load_cdft_core_function"));
  return real(name);
}

namespace {

// Both halves are nonzero, so a value cut to 32 bits on its way to the routine fails the
// comparison.
constexpr long kValue = 0x0123456789ABCDEFL;

TEST(ClusterCreate, DimensionThenConvertedCommunicator) {
  void *h = nullptr;
  struct Case {
    long dimension;
    long status;     // -1: the routine is called
    uint64_t passed; // the dimension the routine receives
  } cases[] = {{0, 2, 0}, {-3, 2, 0}, {(1L << 32), 2, 0}, {9, -1, 9}, {(1L << 32) + 3, -1, 3}};
  for (const Case &c : cases) {
    SCOPED_TRACE("dimension " + std::to_string(c.dimension));
    probe_reset();
    converted_from.clear();
    long status = DftiCreateDescriptorDM(0x1234, &h, 36, 32, c.dimension, kValue);
    if (c.status >= 0) {
      EXPECT_EQ(status, c.status);
      // A refused dimension returns before the wrapper table is read, so nothing is converted.
      EXPECT_TRUE(converted_from.empty()) << "the table consulted before the dimension check";
      EXPECT_EQ(probe_count(), 0u);
      continue;
    }
    EXPECT_EQ(status, long(PROBE_DEFAULT_RAX)) << "the routine's 64-bit result, whole";
    EXPECT_EQ(converted_from, std::vector<long>{0x1234});
    const ProbeRegs &r = only_call(0, "qnt_cdft_DftiCreateDescriptorDM");
    EXPECT_STREQ(probe_at(0)->lib, "libqnt_cdft_core.so.2");
    // The routine gets the converted communicator, not the raw one: 0x1234 ^ 0x5A5A.
    EXPECT_EQ(r.gpr[0], uint64_t(0x1234 ^ 0x5A5A));
    EXPECT_EQ(r.gpr[1], uint64_t(&h));
    EXPECT_EQ(uint32_t(r.gpr[2]), 36u);
    EXPECT_EQ(uint32_t(r.gpr[3]), 32u);
    EXPECT_EQ(r.gpr[4], c.passed);
    EXPECT_EQ(r.gpr[5], uint64_t(kValue));
    // Zero in AL: no vector registers are declared to the variadic routine.
    EXPECT_EQ(r.rax & 0xFF, 0u);
  }
  // Two cases reach the routine, yet only one request is logged, so the resolved slot is reused.
  EXPECT_EQ(requests.size(), 1u) << "one resolution for every call";
}

// Without a wrapper table (an exit hook returned while it was sought) the
// creation reports an error instead of calling through null.
TEST(ClusterCreate, NoWrapperTableIsAnErrorStatus) {
  void *h = nullptr;
  no_table = true;
  probe_reset();
  // Status 7 comes back without the routine being called; no_table is reset afterwards so later
  // tests get the table.
  EXPECT_EQ(DftiCreateDescriptorDM(0x1234, &h, 36, 32, 2L, kValue), 7);
  EXPECT_EQ(probe_count(), 0u);
  no_table = false;
}

TEST(ClusterCompute, PlacementDecidesTheSecondArray) {
  // Each pointer holds its own address, so the two arrays are distinct, non-null values.
  void *a = &a, *b = &b;
  placement.active = true;
  requests.clear();
  struct Case {
    long status;
    bool write;
    int value;
    int args;  // arrays passed; 0: the query's status returned
  } cases[] = {{0, true, 44, 2}, {0, true, 43, 1}, {0, false, 0, 1}, {-9, true, 44, 0}};
  struct Form {
    const char *link;
    long (*entry)(void *, void *, ...);
  } forms[] = {{"DftiComputeForwardDM", DftiComputeForwardDM},
               {"DftiComputeBackwardDM", DftiComputeBackwardDM},
               {"DftiComputeForwardDM", DFTICOMPUTEFORWARDDM_}};
  for (const Form &f : forms) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(f.link) + " placement " + std::to_string(c.value));
      placement.status = c.status, placement.write = c.write, placement.value = c.value;
      placement.asked = 0;
      probe_reset();
      // The placement object stands as the descriptor handle; the routine must receive it
      // unchanged.
      long status = f.entry(&placement, a, b);
      EXPECT_EQ(placement.asked, 1);
      if (c.args == 0) {
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(probe_count(), 0u);
        continue;
      }
      EXPECT_EQ(status, long(PROBE_DEFAULT_RAX));
      const ProbeRegs &r = only_call(0, f.link);
      EXPECT_EQ(r.gpr[0], uint64_t(&placement));
      EXPECT_EQ(r.gpr[1], uint64_t(a));
      if (c.args == 2) {
        EXPECT_EQ(r.gpr[2], uint64_t(b));
      }
    }
  }
  // Each entry resolved its own name and the query into a second slot.
  std::vector<Request> want = {{"cluster core", "DftiComputeForwardDM", -1},
                               {"cluster core", "qnt_cdft_DftiGetValueDM", -1},
                               {"cluster core", "DftiComputeBackwardDM", -1},
                               {"cluster core", "qnt_cdft_DftiGetValueDM", -1}};
  // Two resolutions per distinct entry: its own name, then the query's name into a second slot.
  EXPECT_EQ(requests, want);
  placement.active = false;
}

TEST(ClusterValues, SetValueKindsAndRefusals) {
  int handle = 0;
  for (int p : {-1, 0, 4, 5, 11, 12, 18, 19, 20, 1003, 1004, 1005}) {
    SCOPED_TRACE("parameter " + std::to_string(p));
    probe_reset();
    // 4 and 5 take a double, 11, 18 and 19 a 32-bit int, 1004 a 64-bit value; every other number
    // is refused with status 2 before any call.
    bool dbl = p == 4 || p == 5, narrow = p == 11 || p == 18 || p == 19, wide = p == 1004;
    long status = dbl      ? DftiSetValueDM(&handle, p, 0.75)
                  : narrow ? DftiSetValueDM(&handle, p, -6)
                           : DftiSetValueDM(&handle, p, kValue);
    if (!dbl && !narrow && !wide) {
      EXPECT_EQ(status, 2);
      EXPECT_EQ(probe_count(), 0u);
      continue;
    }
    EXPECT_EQ(status, long(PROBE_DEFAULT_RAX));
    const ProbeRegs &r = only_call(0, "DftiSetValueDM");
    // The parameter number reaches the routine in all 64 bits, not only the low 32.
    EXPECT_EQ(r.gpr[1], uint64_t(p)) << "the parameter number in 64 bits";
    // AL is 1 only when the double travels in xmm0.
    EXPECT_EQ(r.rax & 0xFF, dbl ? 1u : 0u);
    if (dbl) {
      EXPECT_EQ(low_double(r.xmm[0]), 0.75);
    } else if (narrow) {
      EXPECT_EQ(uint32_t(r.gpr[2]), uint32_t(-6));
    } else {
      EXPECT_EQ(r.gpr[2], uint64_t(kValue));
    }
  }
}

TEST(ClusterValues, GetValueForwardsAnyNumberThroughOneSlot) {
  int handle = 0;
  // Three spellings of one entry; the single expected request shows that all of them use one slot.
  long (*names[])(void *, int, ...) = {DftiGetValueDM, dftigetvaluedm_, DFTIGETVALUEDM};
  // A negative number and a large one are forwarded too, since this entry makes no range check.
  int numbers[] = {12, -4, 1 << 20};
  requests.clear();
  for (int i = 0; i < 3; ++i) {
    probe_reset();
    EXPECT_EQ(names[i](&handle, numbers[i], kValue), long(PROBE_DEFAULT_RAX));
    const ProbeRegs &r = only_call(0, "qnt_cdft_DftiGetValueDM");
    EXPECT_EQ(uint32_t(r.gpr[1]), uint32_t(numbers[i]));
    EXPECT_EQ(r.gpr[2], uint64_t(kValue));
  }
  EXPECT_EQ(requests, (std::vector<Request>{{"cluster core", "qnt_cdft_DftiGetValueDM", -1}}));
}

}  // namespace
