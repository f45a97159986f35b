// Vector-math trampolines as a program sees them, with the core's resolver,
// lock, exit path and the mode setter VMLSETMODE_ defined by this program
// (the trampolines reach all of them by their exported names): the order of
// lock, resolution, mode calls and routine; what the wrappers pass to
// VMLSETMODE_; when the by-reference names read through their pointers;
// shared and separate slots; the endings when a name cannot be resolved and
// the exit path returns; the widening of the controls' results.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<std::string> events;
std::map<std::string, void *> routines;  // what the resolver finds
unsigned mode_in_force = 0x100;
std::vector<const void *> mode_cells;   // the addresses VMLSETMODE_ received
void (*on_first_set)() = nullptr;        // runs inside the next VMLSETMODE_ call

std::string text(const char *what, long long v) { return what + std::to_string(v); }

// The routines record what they receive and the mode in force meanwhile.
void unary_d(long long n, const double *a, double *r) {
  events.push_back(text("routine n=", n) + text(" mode=", mode_in_force));
  r[0] = a[0];
}
void unary_s(int n, const float *, float *) { events.push_back(text("unary n=", n)); }
void jn_s(long long n, const float *, float b, float *) {
  events.push_back(text("vsJn n=", n) + text(" b*4=", (long long)(b * 4)));
}
void powx_c(long long, const float *, float _Complex b, float *) {
  events.push_back(text("vcPowx re*4=", (long long)(__real__ b * 4)) +
                   text(" im*4=", (long long)(__imag__ b * 4)));
}
void powx_z(long long, const double *, double _Complex b, double *) {
  events.push_back(text("vzPowx re*4=", (long long)(__real__ b * 4)) +
                   text(" im*4=", (long long)(__imag__ b * 4)));
}
float _Complex complex_of(float re, float im) {
  float _Complex z;
  __real__ z = re;
  __imag__ z = im;
  return z;
}
double _Complex complex_of(double re, double im) {
  double _Complex z;
  __real__ z = re;
  __imag__ z = im;
  return z;
}
void linear_frac_d(long long n, const double *a, const double *b, double sa, double sha,
                   double sb, double shb, double *r) {
  events.push_back(text("vdLinearFrac n=", n) + text(" s=", (long long)(sa * 1000 + sha * 100 +
                                                                        sb * 10 + shb)));
  r[0] = a[0] + b[0];
}
void pack_i(long long n, const float *, long long inc, float *) {
  events.push_back(text("vsPackI n=", n) + text(" inc=", inc));
}
void unpack_i(long long n, const float *, float *, long long inc) {
  events.push_back(text("vsUnpackI n=", n) + text(" inc=", inc));
}
unsigned get_mode() { return 0x80000001u; }
unsigned set_mode(unsigned m) {
  events.push_back(text("vmlSetMode ", m));
  return 0x80000002u;
}
int get_status() { return -5; }
int set_status(int s) {
  events.push_back(text("vmlSetErrStatus ", s));
  return -6;
}
void *set_callback(void *p) {
  events.push_back(text("vmlSetErrorCallBack ", (long long)(intptr_t)p));
  return reinterpret_cast<void *>(0x1234);
}

void routes() {
  routines = {{"vdExp", (void *)&unary_d},       {"vdSin", (void *)&unary_d},
              {"vdCos", (void *)&unary_d},       {"vsCeil", (void *)&unary_s},
              {"vdCeil", (void *)&unary_s},      {"vsJn", (void *)&jn_s},
              {"vcPowx", (void *)&powx_c},       {"vzPowx", (void *)&powx_z},
              {"vdLinearFrac", (void *)&linear_frac_d},
              {"vsPackI", (void *)&pack_i},      {"vsUnpackI", (void *)&unpack_i},
              {"vmlGetMode", (void *)&get_mode}, {"vmlSetMode", (void *)&set_mode},
              {"vmlGetErrStatus", (void *)&get_status},
              {"vmlSetErrStatus", (void *)&set_status},
              {"vmlSetErrorCallBack", (void *)&set_callback}};
}

}  // namespace

extern "C" {

void qnt_sdl_lock() { events.push_back("lock"); }
void qnt_sdl_unlock() { events.push_back("unlock"); }
void *qnt_sdl_load_function(const char *name) {
  events.push_back(std::string("resolve ") + name);
  auto it = routines.find(name);
  return it == routines.end() ? nullptr : it->second;
}
void qnt_serv_iface_exit(int status) { events.push_back(text("exit ", status)); }

// The mode setter every wrapper calls; it also clobbers the vector registers
// that a careless wrapper would expect to survive.
unsigned VMLSETMODE_(const unsigned *mode) {
  volatile double clobber = 1.0;
  for (int i = 0; i < 8; ++i) clobber = clobber * 3.5 + 1.25;
  mode_cells.push_back(mode);
  events.push_back(text("set ", *mode));
  unsigned previous = mode_in_force;
  mode_in_force = *mode;
  if (on_first_set != nullptr) {
    void (*f)() = on_first_set;
    on_first_set = nullptr;
    f();
  }
  return previous;
}

// The names under test, declared at the widths their callers use.
void vmdExp(int n, const double *a, double *r, long long mode);
void vmdExp_64(long long n, const double *a, double *r, long long mode);
void VMDSIN_(const int *n, const double *a, double *r, const long long *mode);
void vmdsin_64_(const long long *n, const double *a, double *r, const int *mode);
void vmdCos(int n, const double *a, double *r, long long mode);
void vmsJn(int n, const float *a, float b, float *r, long long mode);
void VMSJN_64_(const long long *n, const float *a, const float *b, float *r, const int *mode);
void vmcPowx(int n, const float *a, float _Complex b, float *r, long long mode);
void vmzPowx_64(long long n, const double *a, double _Complex b, double *r, long long mode);
void vmzpowx_(const int *n, const double *a, const double _Complex *b, double *r, const int *mode);
void vmdLinearFrac(int n, const double *a, const double *b, double sa, double sha, double sb,
                   double shb, double *r, long long mode);
void VMDLINEARFRAC_(const int *n, const double *a, const double *b, const double *sa,
                    const double *sha, const double *sb, const double *shb, double *r,
                    const int *mode);
void VSPACKI_(const int *n, const float *a, const int *inc, float *y);
void vmspacki_64_(const long long *n, const float *a, const long long *inc, float *y,
                  const int *mode);
void vsunpacki_(const int *n, const float *a, float *y, const int *inc);
void vsCeil(int n, const float *a, float *r);
void vmsCeil_64(long long n, const float *a, float *r, long long mode);
void VMSCEIL_64_(const long long *n, const float *a, float *r, const int *mode);
void vsceil_(const int *n, const float *a, float *r);
void vdCeil_64(long long n, const double *a, double *r);
void vsFloor(int n, const float *a, float *r);
void vmsFloor(int n, const float *a, float *r, long long mode);
void VMSFLOOR_(const int *n, const float *a, float *r, const int *mode);
void vsfloor_64_(const long long *n, const float *a, float *r);
unsigned long long vmlGetMode_64();
unsigned vmlGetMode();
unsigned long long vmlSetMode_64(long long mode);
unsigned long long VMLSETMODE_64_(const long long *mode);
long long vmlGetErrStatus_64();
long long vmlseterrstatus_64_(const long long *status);
long long vmlSetErrStatus_64(long long status);
int VMLSETERRSTATUS_(const int *status);
long long vmlClearErrStatus_64();
void *VMLSETERRORCALLBACK_64_(void *callback);
}

class VmCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    routes();
    events.clear();
    mode_cells.clear();
    mode_in_force = 0x100;
  }
};

// Resolution first, under the lock; then the requested mode, the routine
// under it, and the mode returned by the first call set again. A later call
// resolves nothing.
TEST_F(VmCalls, CWrapperSetsTheModeAroundTheRoutine) {
  double a[1] = {2}, r[1] = {0};
  vmdExp(3, a, r, (1LL << 32) + 3);  // only the low 32 bits of the mode
  EXPECT_EQ(events, (std::vector<std::string>{"lock", "resolve vdExp", "unlock", "set 3",
                                              "routine n=3 mode=3", "set 256"}));
  EXPECT_EQ(r[0], 2);
  events.clear();
  vmdExp_64(-4, a, r, 9);
  EXPECT_EQ(events, (std::vector<std::string>{"set 9", "routine n=-4 mode=9", "set 256"}));
  EXPECT_EQ(mode_in_force, 0x100u);
}

// The count is read only after the first VMLSETMODE_ call has returned, at
// the name's width; the mode through its pointer as 4 bytes, into a cell of
// the wrapper's own, never the caller's variable.
TEST_F(VmCalls, FortranWrapperReadsAfterTheFirstModeCall) {
  static int n32 = 1;
  static long long n64 = 1;
  double a[1] = {1}, r[1];
  long long mode = 0x500000007LL;
  on_first_set = [] { n32 = -1; };
  VMDSIN_(&n32, a, r, &mode);
  EXPECT_EQ(events, (std::vector<std::string>{"lock", "resolve vdSin", "unlock", "set 7",
                                              "routine n=-1 mode=7", "set 256"}));
  ASSERT_EQ(mode_cells.size(), 2u);
  EXPECT_NE(mode_cells[0], static_cast<const void *>(&mode));
  EXPECT_EQ(mode, 0x500000007LL) << "the caller's mode is never written";
  events.clear();
  int mode32 = 2;
  on_first_set = [] { n64 = 1LL << 33; };
  vmdsin_64_(&n64, a, r, &mode32);
  EXPECT_EQ(events, (std::vector<std::string>{"set 2", "routine n=8589934592 mode=2", "set 256"}));
}

// A routine that sets a mode of its own does not keep it: the wrapper sets
// the mode that its first call returned.
TEST_F(VmCalls, TheRoutinesOwnModeIsUndone) {
  routines["vdCos"] = reinterpret_cast<void *>(+[](long long, const double *, double *) {
    unsigned m = 55;
    VMLSETMODE_(&m);
  });
  double a[1] = {1}, r[1];
  vmdCos(1, a, r, 4);
  EXPECT_EQ(events, (std::vector<std::string>{"lock", "resolve vdCos", "unlock", "set 4",
                                              "set 55", "set 256"}));
  EXPECT_EQ(mode_in_force, 0x100u);
}

// Scalars reach the routine bit for bit although resolution and the mode
// call run first; by reference they are read at their widths.
TEST_F(VmCalls, ScalarsSurviveResolutionAndTheModeCall) {
  float fa[1] = {0}, fr[1];
  double da[1] = {1}, db[1] = {2}, dr[1];
  vmsJn(2, fa, 2.25f, fr, 1);
  long long n = 6;
  float b = -1.5f;
  int mode = 1;
  VMSJN_64_(&n, fa, &b, fr, &mode);
  vmcPowx(1, fa, complex_of(1.25f, 2.5f), fr, 1);
  vmzPowx_64(1, da, complex_of(0.75, -3.0), dr, 1);
  int n32 = 1;
  double _Complex z = complex_of(-2.0, 0.5);
  vmzpowx_(&n32, da, &z, dr, &mode);
  vmdLinearFrac(5, da, db, 1, 2, 3, 4, dr, 1);
  EXPECT_EQ(dr[0], 3);
  double s[4] = {4, 3, 2, 1};
  VMDLINEARFRAC_(&n32, da, db, &s[0], &s[1], &s[2], &s[3], dr, &mode);
  std::vector<std::string> routine_events;
  for (const std::string &e : events)
    if (e.compare(0, 1, "v") == 0) routine_events.push_back(e);
  EXPECT_EQ(routine_events,
            (std::vector<std::string>{"vsJn n=2 b*4=9", "vsJn n=6 b*4=-6", "vcPowx re*4=5 im*4=10",
                                      "vzPowx re*4=3 im*4=-12", "vzPowx re*4=-8 im*4=2",
                                      "vdLinearFrac n=5 s=1234", "vdLinearFrac n=1 s=4321"}));
}

// PackI and UnpackI read the increment through its pointer as well.
TEST_F(VmCalls, IncrementsAreReadByReference) {
  float a[1] = {0}, y[1];
  int n = 3, inc = -1;
  VSPACKI_(&n, a, &inc, y);
  vsunpacki_(&n, a, y, &inc);
  long long n64 = 1LL << 32, inc64 = -(1LL << 33);
  int mode = 6;
  vmspacki_64_(&n64, a, &inc64, y, &mode);
  EXPECT_EQ(events, (std::vector<std::string>{
                        "lock", "resolve vsPackI", "unlock", "vsPackI n=3 inc=-1", "lock",
                        "resolve vsUnpackI", "unlock", "vsUnpackI n=3 inc=-1", "set 6",
                        "vsPackI n=4294967296 inc=-8589934592", "set 256"}));
}

// The twelve names of a unit share one slot; another unit, even the other
// precision of the same stem, has its own.
TEST_F(VmCalls, NamesOfAUnitShareOneSlot) {
  float a[1] = {0}, r[1];
  long long n64 = 2;
  int n = 2, mode = 1;
  VMSCEIL_64_(&n64, a, r, &mode);
  vsceil_(&n, a, r);
  vsCeil(2, a, r);
  vmsCeil_64(2, a, r, 1);
  int resolutions = 0;
  for (const std::string &e : events) resolutions += e.compare(0, 8, "resolve ") == 0;
  EXPECT_EQ(resolutions, 1);
  events.clear();
  double da[1] = {0}, dr[1];
  vdCeil_64(2, da, dr);
  EXPECT_EQ(events, (std::vector<std::string>{"lock", "resolve vdCeil", "unlock", "unary n=2"}));
}

// A name the resolver cannot find: the exit path once more and a return,
// no routine, no mode call, no pointer read (null pointers here); the next
// call resolves again.
TEST_F(VmCalls, UnresolvedNamesEndWithoutCallingAnything) {
  std::vector<std::string> once = {"lock", "resolve vsFloor", "unlock", "exit 2"};
  vsFloor(1, nullptr, nullptr);
  vmsFloor(1, nullptr, nullptr, 3);
  VMSFLOOR_(nullptr, nullptr, nullptr, nullptr);
  vsfloor_64_(nullptr, nullptr, nullptr);
  std::vector<std::string> want;
  for (int i = 0; i < 4; ++i) want.insert(want.end(), once.begin(), once.end());
  EXPECT_EQ(events, want);
  EXPECT_EQ(mode_in_force, 0x100u);

  routines.erase("vmlClearErrStatus");
  events.clear();
  EXPECT_EQ(vmlClearErrStatus_64(), 0);
  routines.erase("vmlSetErrStatus");
  EXPECT_EQ(VMLSETERRSTATUS_(nullptr), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"lock", "resolve vmlClearErrStatus", "unlock",
                                              "exit 2", "lock", "resolve vmlSetErrStatus",
                                              "unlock", "exit 2"}));
}

// _64 mode controls zero-extend, _64 status controls sign-extend, and both
// pass only the low 32 bits of their argument; callback controls pass their
// values through.
TEST_F(VmCalls, ControlsWidenTheirResults) {
  EXPECT_EQ(vmlGetMode_64(), 0x80000001ULL);
  EXPECT_EQ(vmlGetMode(), 0x80000001u);
  EXPECT_EQ(vmlSetMode_64(0x700000009LL), 0x80000002ULL);
  long long mode = 0x70000000aLL;
  EXPECT_EQ(VMLSETMODE_64_(&mode), 0x80000002ULL);
  EXPECT_EQ(vmlGetErrStatus_64(), -5);
  EXPECT_EQ(vmlSetErrStatus_64(0x100000007LL), -6);
  long long status = 0x7FFFFFFF00000008LL;
  EXPECT_EQ(vmlseterrstatus_64_(&status), -6);
  int callback = 0;
  EXPECT_EQ(VMLSETERRORCALLBACK_64_(&callback), reinterpret_cast<void *>(0x1234));
  std::vector<std::string> calls;
  for (const std::string &e : events)
    if (e.compare(0, 3, "vml") == 0) calls.push_back(e);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "vmlSetMode 9", "vmlSetMode 10", "vmlSetErrStatus 7", "vmlSetErrStatus 8",
                       "vmlSetErrorCallBack " + std::to_string((long long)(intptr_t)&callback)}));
}
