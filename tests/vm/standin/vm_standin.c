/* A small vector-math library standing in for the interface layer behind
 * the vector-math trampolines: a handful of functions computed with libm,
 * an accuracy mode, an error status and an error callback. Built once with
 * 32-bit and once with 64-bit counts and increments (VM_INT), as the two
 * integer models' interface layers.
 *
 * A new function is one line below: one of the DEFINE_ macros for its
 * signature, or a function of its own. Any argument outside a function's
 * domain sets the error status to VM_ERRDOM and calls the callback, if one
 * is installed, with the element's index and value. */
#include <complex.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "vm_standin.h"

#ifndef VM_INT
#define VM_INT int32_t
#endif
typedef VM_INT vint;


/* Which integer model this build serves, for the programs to check. */
int vm_standin_integer_bytes(void) { return (int)sizeof(vint); }

static unsigned mode = 0x00000003u;
static int status;
static VmErrorCallBack callback;

unsigned vmlSetMode(unsigned m) {
  unsigned previous = mode;
  mode = m;
  return previous;
}
unsigned vmlGetMode(void) { return mode; }
int vmlSetErrStatus(int s) {
  int previous = status;
  status = s;
  return previous;
}
int vmlGetErrStatus(void) { return status; }
int vmlClearErrStatus(void) { return vmlSetErrStatus(0); }
VmErrorCallBack vmlSetErrorCallBack(VmErrorCallBack cb) {
  VmErrorCallBack previous = callback;
  callback = cb;
  return previous;
}
VmErrorCallBack vmlGetErrorCallBack(void) { return callback; }
VmErrorCallBack vmlClearErrorCallBack(void) { return vmlSetErrorCallBack(0); }

static void domain_error(const char *function, vint i, double argument) {
  status = VM_ERRDOM;
  if (callback == 0) return;
  VmErrorContext context = {VM_ERRDOM, (int)i, argument, {0}};
  strncpy(context.function, function, sizeof context.function - 1);
  callback(&context);
}

/* r[i] = f(a[i]); arguments where `bad` holds are domain errors. */
#define DEFINE_UNARY(name, type, f, bad)                              \
  void name(vint n, const type *a, type *r) {                         \
    for (vint i = 0; i < n; ++i) {                                    \
      if (bad) domain_error(#name, i, (double)a[i]);                  \
      r[i] = f(a[i]);                                                 \
    }                                                                 \
  }
DEFINE_UNARY(vdExp, double, exp, 0)
DEFINE_UNARY(vdLn, double, log, a[i] < 0)
DEFINE_UNARY(vsSin, float, sinf, 0)

void vzAbs(vint n, const double complex *a, double *r) {
  for (vint i = 0; i < n; ++i) r[i] = cabs(a[i]);
}

void vdPowx(vint n, const double *a, double b, double *r) {
  for (vint i = 0; i < n; ++i) r[i] = pow(a[i], b);
}

void vdSinCos(vint n, const double *a, double *s, double *c) {
  for (vint i = 0; i < n; ++i) {
    s[i] = sin(a[i]);
    c[i] = cos(a[i]);
  }
}

void vdLinearFrac(vint n, const double *a, const double *b, double scalea, double shifta,
                  double scaleb, double shiftb, double *r) {
  for (vint i = 0; i < n; ++i) r[i] = (scalea * a[i] + shifta) / (scaleb * b[i] + shiftb);
}

void vdPackI(vint n, const double *a, vint inc, double *y) {
  for (vint i = 0; i < n; ++i) y[i] = a[i * inc];
}
