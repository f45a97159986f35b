/* A C program using the vector-math functions and controls through the
 * library, against the stand-in vector-math library: results bit for bit
 * against libm, the mode round trip through an accuracy-mode wrapper, the
 * error status and the error callback. Built for 32-bit integers (plain
 * names) and for 64-bit ones (QNT_ILP64: the "_64" names). Prints one line
 * per check and exits non-zero when one fails. */
#include <complex.h>
#include <dlfcn.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "standin/vm_standin.h"

#ifdef QNT_ILP64
typedef int64_t vint;
typedef int64_t vstatus;
typedef uint64_t vmode;
#define V(name) name##_64
#else
typedef int32_t vint;
typedef int32_t vstatus;
typedef uint32_t vmode;
#define V(name) name
#endif


int QNT_Set_Threading_Layer(int code);
void V(vdExp)(vint n, const double *a, double *r);
void V(vmdExp)(vint n, const double *a, double *r, long long mode);
void V(vmdLn)(vint n, const double *a, double *r, long long mode);
void V(vsSin)(vint n, const float *a, float *r);
void V(vzAbs)(vint n, const double complex *a, double *r);
void V(vdPowx)(vint n, const double *a, double b, double *r);
void V(vmdPowx)(vint n, const double *a, double b, double *r, long long mode);
void V(vdSinCos)(vint n, const double *a, double *s, double *c);
void V(vdLinearFrac)(vint n, const double *a, const double *b, double sa, double sha, double sb,
                     double shb, double *r);
void V(vmdLinearFrac)(vint n, const double *a, const double *b, double sa, double sha, double sb,
                      double shb, double *r, long long mode);
void V(vdPackI)(vint n, const double *a, vint inc, double *y);
vmode V(vmlSetMode)(vmode mode);
vmode V(vmlGetMode)(void);
vstatus V(vmlGetErrStatus)(void);
vstatus V(vmlSetErrStatus)(vstatus s);
vstatus V(vmlClearErrStatus)(void);
VmErrorCallBack V(vmlSetErrorCallBack)(VmErrorCallBack cb);
VmErrorCallBack V(vmlGetErrorCallBack)(void);
VmErrorCallBack V(vmlClearErrorCallBack)(void);

static int failures;

static void check(const char *what, int ok) {
  printf("%s %s\n", ok ? "ok" : "FAILED", what);
  failures += !ok;
}

static int same(const void *a, const void *b, size_t bytes) { return memcmp(a, b, bytes) == 0; }

/* The callback records what it is told and the mode in force meanwhile. */
static int calls, seen_index;
static double seen_argument;
static vmode seen_mode;
static char seen_function[32];
static int on_error(VmErrorContext *c) {
  ++calls;
  seen_index = c->index;
  seen_argument = c->argument;
  memcpy(seen_function, c->function, sizeof seen_function);
  seen_mode = V(vmlGetMode)();
  return 0;
}

int main(void) {
  enum { N = 5 };
  QNT_Set_Threading_Layer(1);
  const double a[N] = {-1.5, 0.25, 1.0, 2.75, 10.0};
  const double b[N] = {3.0, -0.5, 7.25, 1.125, 4.0};
  const float f[N] = {-3.0f, 0.5f, 1.0f, 2.5f, 100.0f};
  double r[N], s[N], c[N], want[N], want2[N];
  float fr[N], fwant[N];

  V(vdExp)(N, a, r);
  for (int i = 0; i < N; ++i) want[i] = exp(a[i]);
  check("vdExp", same(r, want, sizeof r));
  /* The interface layer of the program's integer model served the call. */
  int (*bytes)(void) = (int (*)(void))dlsym(RTLD_DEFAULT, "vm_standin_integer_bytes");
  check("served by the layer of the integer model", bytes != 0 && bytes() == sizeof(vint));
  V(vsSin)(N, f, fr);
  for (int i = 0; i < N; ++i) fwant[i] = sinf(f[i]);
  check("vsSin", same(fr, fwant, sizeof fr));
  double complex z[N];
  for (int i = 0; i < N; ++i) z[i] = a[i] + b[i] * I;
  V(vzAbs)(N, z, r);
  for (int i = 0; i < N; ++i) want[i] = cabs(z[i]);
  check("vzAbs", same(r, want, sizeof r));
  V(vdPowx)(N, b, 1.75, r);
  for (int i = 0; i < N; ++i) want[i] = pow(b[i], 1.75);
  check("vdPowx", same(r, want, sizeof r));
  V(vdSinCos)(N, a, s, c);
  for (int i = 0; i < N; ++i) want[i] = sin(a[i]), want2[i] = cos(a[i]);
  check("vdSinCos", same(s, want, sizeof s) && same(c, want2, sizeof c));
  V(vdLinearFrac)(N, a, b, 2.0, 0.5, -1.5, 3.25, r);
  for (int i = 0; i < N; ++i) want[i] = (2.0 * a[i] + 0.5) / (-1.5 * b[i] + 3.25);
  check("vdLinearFrac", same(r, want, sizeof r));
  V(vdPackI)(2, a, 2, r);
  check("vdPackI", r[0] == a[0] && r[1] == a[2]);

  /* The wrappers run under their mode and set the one in force again. */
  V(vmlSetMode)(0x00000012u);
  check("vmlGetMode after vmlSetMode", V(vmlGetMode)() == 0x12u);
  V(vmdExp)(N, a, r, 0x00000001);
  for (int i = 0; i < N; ++i) want[i] = exp(a[i]);
  check("vmdExp", same(r, want, sizeof r));
  check("mode restored after vmdExp", V(vmlGetMode)() == 0x12u);
  V(vmdPowx)(N, b, -0.5, r, 0x00000002);
  for (int i = 0; i < N; ++i) want[i] = pow(b[i], -0.5);
  check("vmdPowx", same(r, want, sizeof r));
  V(vmdLinearFrac)(N, a, b, 1.0, -2.0, 0.25, 1.0, r, 0x00000004);
  for (int i = 0; i < N; ++i) want[i] = (a[i] - 2.0) / (0.25 * b[i] + 1.0);
  check("vmdLinearFrac", same(r, want, sizeof r));
  check("mode restored after vmdLinearFrac", V(vmlGetMode)() == 0x12u);

  /* A domain error inside a wrapper: the callback runs under the wrapper's
   * mode; the status stays until cleared. */
  check("no callback yet", V(vmlSetErrorCallBack)(on_error) == 0);
  check("vmlGetErrorCallBack", V(vmlGetErrorCallBack)() == on_error);
  V(vmdLn)(N, a, r, 0x00000005);
  check("callback called once", calls == 1);
  check("callback told the element", seen_index == 0 && seen_argument == -1.5 &&
                                         strcmp(seen_function, "vdLn") == 0);
  check("callback ran under the wrapper's mode", seen_mode == 5u);
  check("mode restored after vmdLn", V(vmlGetMode)() == 0x12u);
  check("error status set", V(vmlGetErrStatus)() == VM_ERRDOM);
  check("vmlClearErrStatus returns the previous status", V(vmlClearErrStatus)() == 1);
  check("error status cleared", V(vmlGetErrStatus)() == 0);
  V(vmlSetErrStatus)(-3);
  check("negative status", V(vmlGetErrStatus)() == -3);
  check("vmlClearErrorCallBack", V(vmlClearErrorCallBack)() == on_error &&
                                     V(vmlGetErrorCallBack)() == 0);
  V(vmlSetMode)(0xF0000000u);
  check("mode with the top bit set", V(vmlGetMode)() == 0xF0000000u);
  return failures != 0;
}
