// Which names of the statistics families share a slot, seen by counting
// the resolutions a sequence of first calls makes; the data-fitting units'
// copies of the interface code; and the fatal ending with a returning exit
// hook. The program defines the standard resolver, the exit path, the
// verbose-mode query and the interface-code query itself: the trampolines
// reach them by their exported names, so these are the ones called.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> resolved;
std::set<std::string> missing;  // names the resolver does not find
std::vector<int> exits;
int decisions = 0;          // calls of qnt_determine_interface_layer
int interface_code = 0;     // what it answers
int verbose_flag = 0;
bool verbose_null = false;  // the query's own resolution failed
int64_t routine_calls = 0;

int64_t routine() { return ++routine_calls, 42; }

}  // namespace

extern "C" {

void *qnt_sdl_load_function(const char *name) {
  resolved.push_back(name);
  return missing.count(name) ? nullptr : reinterpret_cast<void *>(&routine);
}

void qnt_serv_iface_exit(int status) { exits.push_back(status); }

int *qnt_serv_iface_verbose_mode(void) { return verbose_null ? nullptr : &verbose_flag; }

int qnt_determine_interface_layer(void) { return ++decisions, interface_code; }
}

namespace {

// Every entry called with addresses of zeroed storage in every argument
// position, so that the Fortran names read zeros and the C names get the
// same addresses as values; stack arguments included.
int64_t call(const std::string &name) {
  static int64_t zeros[64];
  using Entry = int64_t (*)(void *, void *, void *, void *, void *, void *, void *, void *, void *,
                            void *, void *, void *, void *, void *, void *, void *, void *,
                            void *, void *, void *);
  void *f = dlsym(RTLD_DEFAULT, name.c_str());
  EXPECT_NE(f, nullptr) << name;
  if (f == nullptr) return -1;
  void *z = zeros;
  return reinterpret_cast<Entry>(f)(z, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z);
}

struct SharingCase {
  const char *what;
  std::vector<std::string> calls;       // first calls, in order
  std::vector<std::string> resolutions;  // the link names resolved, in order
};

const SharingCase kSharing[] = {
    {"a _64 stream name fills the C name's slot",
     {"vslSkipAheadStream_64", "vslSkipAheadStream", "vslskipaheadstream_", "VSLSKIPAHEADSTREAM_"},
     {"vslSkipAheadStream"}},
    {"two slots both called FuncAdr7",
     {"vslGetStreamStateBrng", "vslGetStreamSize", "vslgetstreamsize_"},
     {"vslGetStreamStateBrng", "vslGetStreamSize"}},
    {"file save: the Fortran names share a slot of their own",
     {"vslsavestreamf_", "VSLSAVESTREAMF_", "vslSaveStreamF", "vslSaveStreamF_64"},
     {"vslsavestreamf_", "vslSaveStreamF"}},
    {"generators: the fifth name shares the slot, the _64 twin has its own",
     {"viRngNegBinomial", "viRngNegbinomial", "virngnegbinomial_", "VIRNGNEGBINOMIAL_",
      "viRngNegbinomial_64"},
     {"viRngNegbinomial", "viRngNegbinomial_64"}},
    {"summary statistics: one slot per name",
     {"vsldSSEditMoments", "vsldsseditmoments_", "VSLDSSEDITMOMENTS_", "vsldSSEditMoments",
      "vsldSSNewTask_64", "vsldssnewtask_"},
     {"vsldSSEditMoments", "vsldSSEditMoments", "vsldSSEditMoments", "vsldSSNewTask_64",
      "vsldSSNewTask"}},
    {"convolution: the Fortran trampoline's three names share the lower-case link name",
     {"vslconvcopytask_", "VSLCONVCOPYTASK_", "vslconvcopytask", "vslConvCopyTask"},
     {"vslconvcopytask", "vslConvCopyTask"}},
    {"data fitting: a slot pair per name",
     {"dfsEditPtr", "dfsEditPtr", "dfseditptr_", "DFSEDITPTR_", "dfDeleteTask", "dfdeletetask_"},
     {"dfsEditPtr", "dfsEditPtr", "dfsEditPtr", "dfDeleteTask", "dfDeleteTask"}},
};

void PrintTo(const SharingCase &c, std::ostream *os) { *os << c.what; }

class Sharing : public ::testing::TestWithParam<SharingCase> {};

TEST_P(Sharing, ResolutionsShowWhichNamesShareASlot) {
  resolved.clear();
  for (const std::string &name : GetParam().calls) EXPECT_EQ(call(name), 42) << name;
  EXPECT_EQ(resolved, GetParam().resolutions);
}

std::string case_name(const ::testing::TestParamInfo<SharingCase> &info) {
  std::string n;
  for (const char *c = info.param.what; *c; ++c) n += std::isalnum(*c) ? *c : '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Statistics, Sharing, ::testing::ValuesIn(kSharing), case_name);

// vslNewStream asks for the verbose flag on every call: a set flag takes its
// own slot and link name, a clear one or a null flag address (the query's
// resolution failed) the slot vslNewStreamEx shares with every other name.
TEST(StreamCreation, TheVerboseFlagChoosesThePathOnEveryCall) {
  resolved.clear();
  exits.clear();
  verbose_flag = 1;
  missing = {"vslNewStream"};
  EXPECT_EQ(call("vslNewStream"), 0) << "fatal ending of the verbose path";
  EXPECT_EQ(exits, std::vector<int>{2});
  missing.clear();
  verbose_flag = 0;
  for (const char *name : {"vslNewStream_64", "vslNewStreamEx", "vslnewstream_", "vslNewStream"})
    EXPECT_EQ(call(name), 42) << name;
  verbose_flag = 1;
  EXPECT_EQ(call("vslNewStream"), 42);
  EXPECT_EQ(call("vslNewStream"), 42);
  verbose_null = true;
  EXPECT_EQ(call("vslNewStream"), 42);
  verbose_null = false;
  verbose_flag = 0;
  EXPECT_EQ(resolved,
            (std::vector<std::string>{"vslNewStream", "vslNewStreamEx", "vslNewStream"}));
}

TEST(DataFitting, EachUnitAsksForTheInterfaceCodeOnceAndKeepsIt) {
  int before = decisions;
  interface_code = 1;
  EXPECT_EQ(call("dfdConstruct1D"), 42);
  EXPECT_EQ(call("dfdconstruct1d_"), 42);
  EXPECT_EQ(call("DFDCONSTRUCT1D_"), 42);
  EXPECT_EQ(decisions, before + 1) << "one unit, one decision";
  interface_code = 0;
  EXPECT_EQ(call("dfdConstruct1D"), 42);
  EXPECT_EQ(decisions, before + 1) << "the copy keeps its code";
  EXPECT_EQ(call("dfsConstruct1D"), 42);
  EXPECT_EQ(decisions, before + 2) << "another unit decides for itself";
  EXPECT_EQ(call("dfDeleteTask"), 42);
  EXPECT_EQ(decisions, before + 2) << "dfDeleteTask is no chooser";
}

// One name of each form: the resolver's exit hook has returned, the
// trampoline calls the exit path once more, returns 0 without calling a
// routine or reading an argument (null addresses here), and the next call
// resolves again.
struct EndingCase {
  const char *name;
  const char *link;
};

const EndingCase kEndings[] = {
    {"vslDeleteStream", "vslDeleteStream"},   {"vslcopystream_", "vslCopyStream"},
    {"vslLoadStreamF_64", "vslLoadStreamF"},  {"vdRngLognormal", "vdRngLognormal"},
    {"VSRNGLOGNORMAL_", "vsRngLognormal"},
    {"virnghypergeometric_", "viRngHypergeometric"},
    {"vslsSSCompute", "vslsSSCompute"},       {"vslssscompute_", "vslsSSCompute"},
    {"dfsInterpolate1D", "dfsInterpolate1D"}, {"DFSINTERPOLATE1D_", "dfsInterpolate1D"},
    {"vslzcorrexec", "vslzcorrexec"},
};

TEST(FatalEnding, ReturnsZeroAfterASecondExitAndResolvesAgain) {
  using Entry = int64_t (*)(void *, void *, void *, void *, void *, void *, void *, void *, void *,
                            void *, void *, void *);
  for (const EndingCase &c : kEndings) {
    SCOPED_TRACE(c.name);
    missing = {c.link};
    resolved.clear();
    exits.clear();
    int64_t calls = routine_calls;
    auto f = reinterpret_cast<Entry>(dlsym(RTLD_DEFAULT, c.name));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(exits, std::vector<int>{2});
    EXPECT_EQ(routine_calls, calls);
    missing.clear();
    EXPECT_EQ(call(c.name), 42);
    EXPECT_EQ(resolved, (std::vector<std::string>{c.link, c.link}));
  }
}

}  // namespace
