/* Strided vector functions called from C through the library: every
 * signature class, with non-unit and negative increments, compared element
 * by element with the same libm expressions computed here. A negative
 * increment walks down from the pointer passed, so those calls pass the
 * last element. Elements between the strided ones must stay untouched. */
#include <complex.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

int QNT_Set_Threading_Layer(int code);

void vdExpI(int n, const double *a, int inca, double *r, int incr);
void vdExpI_64(int64_t n, const double *a, int64_t inca, double *r, int64_t incr);
void vmdExpI(int n, const double *a, int inca, double *r, int incr, int64_t mode);
void vsSqrtI(int n, const float *a, int inca, float *r, int incr);
void vzAbsI(int n, const double complex *a, int inca, double *r, int incr);
void vcCISI(int n, const float *a, int inca, float complex *r, int incr);
void vdHypotI(int n, const double *a, int inca, const double *b, int incb, double *r, int incr);
void vmdHypotI_64(int64_t n, const double *a, int64_t inca, const double *b, int64_t incb,
                  double *r, int64_t incr, int64_t mode);
void vsDivI(int n, const float *a, int inca, const float *b, int incb, float *r, int incr);
void vzMulI(int n, const double complex *a, int inca, const double complex *b, int incb,
            double complex *r, int incr);
void vdPowxI(int n, const double *a, int inca, double s, double *r, int incr);
void vmsJnI(int n, const float *a, int inca, float s, float *r, int incr, int64_t mode);
void vzPowxI(int n, const double complex *a, int inca, double complex s, double complex *r,
             int incr);
void vdSinCosI(int n, const double *a, int inca, double *r1, int inc1, double *r2, int inc2);
void vmsModfI(int n, const float *a, int inca, float *r1, int inc1, float *r2, int inc2,
              int64_t mode);
void vdLinearFracI(int n, const double *a, int inca, const double *b, int incb, double sa,
                   double ha, double sb, double hb, double *r, int incr);
void vmsLinearFracI(int n, const float *a, int inca, const float *b, int incb, float sa,
                    float ha, float sb, float hb, float *r, int incr, int64_t mode);
unsigned vmlGetMode(void);
unsigned vmlSetMode(unsigned mode);

enum { N = 5, LEN = 16 };
static const double kUntouched = -12345.5;
static int failures;

static void fill(double *v, int len) {
  for (int i = 0; i < len; ++i) v[i] = kUntouched;
}
static void fillf(float *v, int len) {
  for (int i = 0; i < len; ++i) v[i] = (float)kUntouched;
}

/* got[k] for k = i * inc (from base) must equal want[i]; every other element
 * of the LEN-element array must be untouched. */
static void check(const char *what, const double *arr, int base, int inc, const double *want) {
  int hit[LEN] = {0};
  for (int i = 0; i < N; ++i) {
    int k = base + i * inc;
    hit[k] = 1;
    if (memcmp(&arr[k], &want[i], sizeof(double)) != 0) {
      printf("%s: element %d is %.17g, want %.17g\n", what, i, arr[k], want[i]);
      ++failures;
    }
  }
  for (int k = 0; k < LEN; ++k)
    if (!hit[k] && arr[k] != kUntouched) {
      printf("%s: element %d between the strided ones was written\n", what, k);
      ++failures;
    }
  printf("%s: checked\n", what);
}
/* The wrapper must have put back the mode in force before it. */
static void expect_mode(const char *what, unsigned before) {
  if (vmlGetMode() != before) {
    printf("%s: mode %u afterwards, want %u\n", what, vmlGetMode(), before);
    ++failures;
  }
}

static void checkf(const char *what, const float *arr, int base, int inc, const float *want) {
  double a[LEN], w[N];
  for (int k = 0; k < LEN; ++k) a[k] = arr[k];
  for (int i = 0; i < N; ++i) w[i] = want[i];
  check(what, a, base, inc, w);
}

int main(void) {
  QNT_Set_Threading_Layer(1);
  double a[LEN], b[LEN], r[LEN], r2[LEN], w[N], w2[N];
  float af[LEN], bf[LEN], rf[LEN], rf2[LEN], wf[N], wf2[N];
  for (int k = 0; k < LEN; ++k) {
    a[k] = 0.25 + 0.375 * k;
    b[k] = 1.5 - 0.125 * k;
    af[k] = (float)(0.5 + 0.25 * k);
    bf[k] = (float)(2.0 + 0.5 * k);
  }

  /* One input: input stride 3, result stride -2 from element 8. */
  fill(r, LEN);
  vdExpI(N, a, 3, r + 8, -2);
  for (int i = 0; i < N; ++i) w[i] = exp(a[3 * i]);
  check("vdExpI", r, 8, -2, w);

  /* The 64-bit names hand on whole 64-bit values: under the 32-bit layer
   * the routine reads their low halves. */
  fill(r, LEN);
  vdExpI_64(N, a + 12, -3, r, 2);
  for (int i = 0; i < N; ++i) w[i] = exp(a[12 - 3 * i]);
  check("vdExpI_64", r, 0, 2, w);

  unsigned before = vmlGetMode();
  fill(r, LEN);
  vmdExpI(N, a + 4, -1, r + 1, 3, (int64_t)1 << 32 | 0x3);
  for (int i = 0; i < N; ++i) w[i] = exp(a[4 - i]);
  check("vmdExpI", r, 1, 3, w);
  expect_mode("vmdExpI", before);

  fillf(rf, LEN);
  vsSqrtI(N, af + 1, 2, rf + 4, -1);
  for (int i = 0; i < N; ++i) wf[i] = sqrtf(af[1 + 2 * i]);
  checkf("vsSqrtI", rf, 4, -1, wf);

  /* Complex input, real result; real input, complex result. */
  double complex za[LEN], zb[LEN], zr[LEN];
  for (int k = 0; k < LEN; ++k) {
    za[k] = a[k] + I * b[k];
    zb[k] = b[k] - I * a[k];
  }
  fill(r, LEN);
  vzAbsI(N, za + 14, -3, r, 1);
  for (int i = 0; i < N; ++i) w[i] = cabs(za[14 - 3 * i]);
  check("vzAbsI", r, 0, 1, w);

  float complex cr[LEN];
  for (int k = 0; k < LEN; ++k) cr[k] = (float)kUntouched + I * (float)kUntouched;
  vcCISI(N, af, 2, cr + 12, -3);
  for (int i = 0; i < N; ++i) {
    float complex want = cexpf(I * af[2 * i]);
    if (memcmp(&cr[12 - 3 * i], &want, sizeof want) != 0) {
      printf("vcCISI: element %d differs\n", i);
      ++failures;
    }
  }
  printf("vcCISI: checked\n");

  /* Two inputs: the result increment is the seventh integer argument, on
   * the stack. */
  fill(r, LEN);
  vdHypotI(N, a, 2, b + 15, -3, r + 12, -3);
  for (int i = 0; i < N; ++i) w[i] = hypot(a[2 * i], b[15 - 3 * i]);
  check("vdHypotI", r, 12, -3, w);

  before = vmlGetMode();
  fill(r, LEN);
  vmdHypotI_64(N, a + 4, -1, b, 3, r + 2, 2, 0x7);
  for (int i = 0; i < N; ++i) w[i] = hypot(a[4 - i], b[3 * i]);
  check("vmdHypotI_64", r, 2, 2, w);
  expect_mode("vmdHypotI_64", before);

  fillf(rf, LEN);
  vsDivI(N, af + 8, -2, bf, 1, rf + 3, 3);
  for (int i = 0; i < N; ++i) wf[i] = af[8 - 2 * i] / bf[i];
  checkf("vsDivI", rf, 3, 3, wf);

  for (int k = 0; k < LEN; ++k) zr[k] = kUntouched;
  vzMulI(N, za + 1, 3, zb + 4, -1, zr + 15, -2);
  for (int i = 0; i < N; ++i) {
    double complex want = za[1 + 3 * i] * zb[4 - i];
    if (memcmp(&zr[15 - 2 * i], &want, sizeof want) != 0) {
      printf("vzMulI: element %d differs\n", i);
      ++failures;
    }
  }
  printf("vzMulI: checked\n");

  /* A scalar by value between the input increment and the result array. */
  fill(r, LEN);
  vdPowxI(N, a + 10, -2, 2.5, r, 3);
  for (int i = 0; i < N; ++i) w[i] = pow(a[10 - 2 * i], 2.5);
  check("vdPowxI", r, 0, 3, w);

  fillf(rf, LEN);
  vmsJnI(N, af, 3, 2.0f, rf + 14, -2, 0x2);
  for (int i = 0; i < N; ++i) wf[i] = jnf(2, af[3 * i]);
  checkf("vmsJnI", rf, 14, -2, wf);

  for (int k = 0; k < LEN; ++k) zr[k] = kUntouched;
  vzPowxI(N, za + 2, 2, 1.5 - 0.5 * I, zr + 4, -1);
  for (int i = 0; i < N; ++i) {
    double complex want = cpow(za[2 + 2 * i], 1.5 - 0.5 * I);
    if (memcmp(&zr[4 - i], &want, sizeof want) != 0) {
      printf("vzPowxI: element %d differs\n", i);
      ++failures;
    }
  }
  printf("vzPowxI: checked\n");

  /* Two results: the second result's increment is the seventh argument. */
  fill(r, LEN);
  fill(r2, LEN);
  vdSinCosI(N, a + 3, 2, r, 3, r2 + 8, -2);
  for (int i = 0; i < N; ++i) {
    w[i] = sin(a[3 + 2 * i]);
    w2[i] = cos(a[3 + 2 * i]);
  }
  check("vdSinCosI sines", r, 0, 3, w);
  check("vdSinCosI cosines", r2, 8, -2, w2);

  fillf(rf, LEN);
  fillf(rf2, LEN);
  vmsModfI(N, af + 12, -3, rf + 4, -1, rf2, 2, 0x1);
  for (int i = 0; i < N; ++i) {
    wf[i] = truncf(af[12 - 3 * i]);
    wf2[i] = af[12 - 3 * i] - wf[i];
  }
  checkf("vmsModfI integral parts", rf, 4, -1, wf);
  checkf("vmsModfI fractional parts", rf2, 0, 2, wf2);

  /* The linear fraction: four scalars in vector registers, the result
   * increment on the stack. */
  fill(r, LEN);
  vdLinearFracI(N, a + 4, -1, b, 3, 2.0, -0.5, 0.25, 3.0, r + 14, -3);
  for (int i = 0; i < N; ++i) w[i] = (2.0 * a[4 - i] + -0.5) / (0.25 * b[3 * i] + 3.0);
  check("vdLinearFracI", r, 14, -3, w);

  before = vmlGetMode();
  fillf(rf, LEN);
  vmsLinearFracI(N, af, 2, bf + 12, -3, 1.5f, 0.25f, -2.0f, 7.0f, rf + 1, 3, 0x3);
  for (int i = 0; i < N; ++i) wf[i] = (1.5f * af[2 * i] + 0.25f) / (-2.0f * bf[12 - 3 * i] + 7.0f);
  checkf("vmsLinearFracI", rf, 1, 3, wf);
  expect_mode("vmsLinearFracI", before);

  printf("%d failures\n", failures);
  return failures != 0;
}
